#include "dosrun/dos_path.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace dosrun {
namespace fs = std::filesystem;
namespace {

constexpr char kCurrentDrive = 'C';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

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

// The directory entry named like `name`: the exact name when it exists,
// else the first entry that matches without regard to case.
std::string MatchEntry(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(directory / name, ec))) return name;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, ec)) {
    std::string candidate = entry.path().filename().string();
    if (SameIgnoringCase(candidate, name)) return candidate;
  }
  return name;
}

bool IsInside(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

}  // namespace

DosResult<fs::path> DosFolder::Resolve(const std::string& dosPath) const {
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

  fs::path host = root_;
  for (size_t i = 0; i < names.size(); ++i) {
    host /= MatchEntry(host, names[i]);
    std::error_code ec;
    if (i + 1 < names.size() && !fs::is_directory(host, ec)) {
      return Result::Fail(DosError::PathNotFound);
    }
  }
  std::error_code ec;
  fs::path real = fs::weakly_canonical(host, ec);
  if (ec || !IsInside(real, root_)) return Result::Fail(DosError::AccessDenied);
  return Result{host, DosError::None};
}

}  // namespace dosrun
