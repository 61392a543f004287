#include "platform/creation_mask.h"

namespace q7::platform {

// The browser's runtime starts with a mask of 0777, under which every file
// written would have no permissions at all; a Linux shell's usual mask.
mode_t FileCreationMask() { return 022; }

}  // namespace q7::platform
