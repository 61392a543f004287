#pragma once
#include <sys/types.h>

namespace q7::platform {

// The permission bits a newly created file does not get (the umask). Each
// host has its own (platform/hosts/HOST).
mode_t FileCreationMask();

}  // namespace q7::platform
