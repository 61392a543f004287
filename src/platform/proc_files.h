#pragma once
#include <string>

namespace q7::platform {

// True when the path lies on the kernel's process file system (where
// /dev/stdout leads): such an entry is written into, never replaced.
bool IsOnProcfs(const std::string& path);

}  // namespace q7::platform
