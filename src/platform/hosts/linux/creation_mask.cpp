#include "platform/creation_mask.h"

#include <sys/stat.h>

namespace q7::platform {

// The process's umask; reading it means setting it, so it is set back.
mode_t FileCreationMask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace q7::platform
