// The kernel side of the drive folder: every open and removal resolves its
// path beneath the folder's descriptor, so that no link, dangling or not,
// leads out of it (the host's OpenRelative).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "dosrun/dos_path.h"
#include "dosrun/open_beneath.h"

namespace dosrun {
namespace fs = std::filesystem;

// Walks the path one directory at a time: for a/b/c.txt it opens a beneath the root, b beneath a,
// and last c.txt with the caller's flags. A link at a middle step fails the walk. Only the
// duplicate of rootFd is closed, so the caller's descriptor stays usable.
int OpenWithoutLinks(int rootFd, const fs::path& relative, int flags) {
  int directory = ::dup(rootFd);
  if (directory < 0) return -1;
  fs::path last = relative.filename();
  for (const fs::path& part : relative.parent_path()) {
    int next = ::openat(directory, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // close may overwrite errno, and callers choose their DOS error by it, so it is kept across
    // the close here and below.
    int saved = errno;
    ::close(directory);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    directory = next;
  }
  int fd = ::openat(directory, last.c_str(), flags | O_NOFOLLOW, kNewFileMode);
  int saved = errno;
  ::close(directory);
  errno = saved;
  return fd;
}

DosFolder::DosFolder(const fs::path& root) : root_(fs::weakly_canonical(fs::absolute(root))) {
  rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0) throw std::runtime_error("cannot open the folder " + root.string());
}

DosFolder::~DosFolder() { ::close(rootFd_); }

int DosFolder::OpenBeneath(const fs::path& host, int flags) const {
  return OpenRelative(rootFd_, host.lexically_relative(root_), flags | O_CLOEXEC);
}

int DosFolder::RemoveBeneath(const fs::path& host) const {
  fs::path relative = host.lexically_relative(root_);
  int parent = relative.has_parent_path()
                   ? OpenRelative(rootFd_, relative.parent_path(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                   : ::dup(rootFd_);
  if (parent < 0) return -1;
  struct stat info{};
  // Looks at the name itself: a link to a directory is removed as a link, while a real directory
  // fails with EISDIR. Name and check use the same parent descriptor as the removal.
  int result = ::fstatat(parent, relative.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW);
  if (result == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    result = -1;
  }
  if (result == 0) result = ::unlinkat(parent, relative.filename().c_str(), 0);
  int saved = errno;
  ::close(parent);
  errno = saved;
  return result;
}

}  // namespace dosrun
