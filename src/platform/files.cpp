#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace q7::platform {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool Exists(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool IsRegular(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of dir named like component: exact first, then ignoring case.
// Of several case-insensitive matches the smallest name wins, so the answer
// does not depend on the order in which the directory lists its entries.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& component) {
  fs::path exact = dir / component;
  if (component == "." || component == ".." || Exists(exact)) return exact;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  std::optional<std::string> best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, component) && (!best || name < *best)) best = name;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

std::vector<std::string> SplitDosPath(const std::string& dosPath, bool& absolute) {
  std::vector<std::string> parts;
  std::string current;
  absolute = !dosPath.empty() && (dosPath[0] == '/' || dosPath[0] == '\\');
  for (char c : dosPath) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Resolves every component but the last; the last is returned separately.
std::optional<fs::path> ResolveDirectory(const std::string& dosPath, std::string& lastComponent) {
  bool absolute = false;
  std::vector<std::string> parts = SplitDosPath(dosPath, absolute);
  if (parts.empty()) return std::nullopt;
  lastComponent = parts.back();
  parts.pop_back();
  fs::path dir = absolute ? fs::path("/") : fs::path();
  for (const auto& part : parts) {
    auto next = FindEntry(dir, part);
    if (!next) return std::nullopt;
    dir = *next;
  }
  return dir;
}

// The permissions a newly created file gets: rw for all, less the umask.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool UnlinkIfRegular(const fs::path& p) { return IsRegular(p) && ::unlink(p.c_str()) == 0; }

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteInto(const fs::path& target, const std::vector<uint8_t>& bytes) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

}  // namespace


std::optional<std::string> ResolveDosPath(const std::string& dosPath) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last);
  if (!dir) return std::nullopt;
  auto entry = FindEntry(*dir, last);
  if (!entry || !Exists(*entry)) return std::nullopt;
  return entry->string();
}

bool IsExistingRegularFile(const std::string& dosPath) {
  auto path = ResolveDosPath(dosPath);
  return path && IsRegular(*path);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath) {
  auto path = ResolveDosPath(dosPath);
  if (!path || !IsRegular(*path)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomically(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last);
  if (!dir) return false;
  // An existing file of another case is the file DOS would overwrite.
  fs::path target = FindEntry(*dir, last).value_or(*dir / last);
  // A device or a pipe (/dev/null, /dev/stdout) is written into: renaming
  // over it would put a plain file in its place.
  std::error_code ec;
  fs::file_status existing = fs::status(target, ec);
  if (!ec && fs::exists(existing) && !fs::is_regular_file(existing) && !fs::is_directory(existing))
    return WriteInto(target, bytes);
  std::string temporary = (dir->empty() ? fs::path(".") : *dir).string() + "/.q7-write-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    UnlinkIfRegular(target);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  if (::fchmod(fd, NewFileMode()) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temporary.c_str());
    UnlinkIfRegular(target);
  }
  return ok;
}

bool RemoveRegularFile(const std::string& dosPath) {
  auto path = ResolveDosPath(dosPath);
  return path && UnlinkIfRegular(*path);
}

bool IsSameExistingFile(const std::string& firstDosPath, const std::string& secondDosPath) {
  auto first = ResolveDosPath(firstDosPath);
  auto second = ResolveDosPath(secondDosPath);
  if (!first || !second) return false;
  std::error_code ec;
  return fs::equivalent(*first, *second, ec) && !ec;
}

}  // namespace q7::platform
