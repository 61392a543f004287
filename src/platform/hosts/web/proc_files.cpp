#include "platform/proc_files.h"

namespace q7::platform {

// The browser's file system has no process entries.
bool IsOnProcfs(const std::string&) { return false; }

}  // namespace q7::platform
