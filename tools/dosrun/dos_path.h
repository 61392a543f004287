#pragma once
#include <filesystem>
#include <string>

#include "dosrun/dos_errors.h"
#include "dosrun/dos_listings.h"

namespace dosrun {

// Turns the DOS paths a program passes to the file functions into host
// paths inside one folder, the program's drive C:. "\" and "/" both
// separate directories; each component is matched exactly first, then
// without regard to case (the smallest of several such names). Anything
// that would lead outside the folder (an absolute path, another drive, ".."
// above the top, or a symbolic link that points out, even one whose target
// does not exist yet) is refused with "access denied": every directory of a
// path is reached by the kernel's walk beneath the folder before it is
// looked into, and files are opened and removed the same way, so nothing
// outside is ever looked at.
class DosFolder {
 public:
  // Throws std::runtime_error when the folder cannot be opened.
  explicit DosFolder(const std::filesystem::path& root);
  ~DosFolder();
  DosFolder(const DosFolder&) = delete;
  DosFolder& operator=(const DosFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  DosResult<std::filesystem::path> Resolve(const std::string& dosPath);
  // The program created or removed the file at `host`, a path Resolve gave.
  void Changed(const std::filesystem::path& host);

  // open(2) of a path Resolve gave, beneath the folder: the descriptor, or
  // -1 with errno set (EXDEV or ELOOP for a way out).
  int OpenBeneath(const std::filesystem::path& host, int flags) const;
  // unlink(2) of a path Resolve gave, beneath the folder; directories are
  // refused. 0, or -1 with errno set.
  int RemoveBeneath(const std::filesystem::path& host) const;

 private:
  std::string MatchEntry(int dirFd, const std::filesystem::path& relativeDir, const std::string& name);

  std::filesystem::path root_;
  int rootFd_ = -1;
  FolderListings listings_;
};

}  // namespace dosrun
