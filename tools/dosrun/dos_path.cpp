#include "dosrun/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace dosrun {
namespace fs = std::filesystem;
namespace {

constexpr char kCurrentDrive = 'C';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (IsSeparator(c)) {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  parts.push_back(current);
  return parts;
}

// A directory of the folder by its path from the top, "." for the top.
std::string ListingKey(const fs::path& relative) {
  return relative.empty() || relative == "." ? "." : relative.string();
}

}  // namespace

// The entry of the directory at dirFd named like `name`: the exact name
// when it exists, else the smallest entry that matches without regard to
// case, else the name as given.
std::string DosFolder::MatchEntry(int dirFd, const fs::path& relativeDir, const std::string& name) {
  struct stat info{};
  if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  return listings_.MatchIgnoringCase(dirFd, ListingKey(relativeDir), name).value_or(name);
}

void DosFolder::Changed(const fs::path& host) {
  listings_.Forget(ListingKey(host.parent_path().lexically_relative(root_)));
}

DosResult<fs::path> DosFolder::Resolve(const std::string& dosPath) {
  using Result = DosResult<fs::path>;
  std::string rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(rest[0])) != kCurrentDrive) {
      return Result::Fail(DosError::AccessDenied);
    }
    rest.erase(0, 2);
  }
  if (!rest.empty() && IsSeparator(rest[0])) return Result::Fail(DosError::AccessDenied);

  // Fold "." and ".." first, so that nothing below the top can be left.
  std::vector<std::string> names;
  for (const std::string& part : SplitComponents(rest)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (names.empty()) return Result::Fail(DosError::AccessDenied);
      names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  if (names.empty()) return Result::Fail(DosError::PathNotFound);

  fs::path relative;
  for (const std::string& name : names) {
    // The directory that holds the name, reached beneath the folder: a link
    // out of it is refused here, alike whatever lies outside.
    int dir = OpenBeneath(root_ / relative, O_PATH | O_DIRECTORY);
    if (dir < 0) {
      bool missing = errno == ENOENT || errno == ENOTDIR;
      return Result::Fail(missing ? DosError::PathNotFound : DosError::AccessDenied);
    }
    relative /= MatchEntry(dir, relative, name);
    ::close(dir);
  }
  return Result{root_ / relative, DosError::None};
}

}  // namespace dosrun
