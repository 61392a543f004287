// The browser's file system has no openat2; its folder holds only what the
// page put there.
#include "dosrun/open_beneath.h"

namespace dosrun {

int OpenRelative(int rootFd, const std::filesystem::path& relative, int flags) {
  return OpenWithoutLinks(rootFd, relative, flags);
}

}  // namespace dosrun
