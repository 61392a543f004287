#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

// The entry of dir named like component: exact first, then ignoring case.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& component) {
  fs::path exact = dir / component;
  if (component == "." || component == ".." || Exists(exact)) return exact;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (SameIgnoringCase(name, component)) return dir / name;
  }
  return std::nullopt;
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
  if (!path) return false;
  struct stat st;
  return ::stat(path->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath) {
  auto path = ResolveDosPath(dosPath);
  if (!path) return std::nullopt;
  struct stat st;
  if (::stat(path->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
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
  std::string pattern = (dir->empty() ? fs::path(".") : *dir).string() + "/.q7-write-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

}  // namespace q7::platform
