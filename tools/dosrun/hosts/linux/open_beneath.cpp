// The kernel resolves the path beneath the folder's descriptor, so that no
// link, dangling or not, leads out of it.
#include "dosrun/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace dosrun {

int OpenRelative(int rootFd, const std::filesystem::path& relative, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? kNewFileMode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
  // Kernels before 5.6 have no openat2.
  if (fd < 0 && errno == ENOSYS) return OpenWithoutLinks(rootFd, relative, flags);
  return static_cast<int>(fd);
}

}  // namespace dosrun
