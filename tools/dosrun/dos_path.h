#pragma once
#include <filesystem>
#include <string>

#include "dosrun/dos_errors.h"

namespace dosrun {

// Turns the DOS paths a program passes to the file functions into host
// paths inside one folder, the program's drive C:. "\" and "/" both
// separate directories; each existing component is matched exactly first,
// then without regard to case. Anything that would lead outside the folder
// (an absolute path, another drive, ".." above the top, or a symbolic link
// that points out) is refused with "access denied".
class DosFolder {
 public:
  explicit DosFolder(const std::filesystem::path& root);

  const std::filesystem::path& Root() const { return root_; }
  DosResult<std::filesystem::path> Resolve(const std::string& dosPath) const;

 private:
  std::filesystem::path root_;
};

}  // namespace dosrun
