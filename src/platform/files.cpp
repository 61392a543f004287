#include "platform/files.h"

#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace q7::platform {
namespace {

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
// With listings, a directory listed before is not listed again.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& component, DirectoryListings* listings) {
  fs::path exact = dir / component;
  if (component == "." || component == ".." || Exists(exact)) return exact;
  std::optional<std::string> best = listings ? listings->MatchIgnoringCase(dir.string(), component)
                                             : ListAndMatchIgnoringCase(dir.string(), component);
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
std::optional<fs::path> ResolveDirectory(const std::string& dosPath, std::string& lastComponent,
                                         DirectoryListings* listings = nullptr) {
  bool absolute = false;
  std::vector<std::string> parts = SplitDosPath(dosPath, absolute);
  if (parts.empty()) return std::nullopt;
  lastComponent = parts.back();
  parts.pop_back();
  fs::path dir = absolute ? fs::path("/") : fs::path();
  for (const auto& part : parts) {
    auto next = FindEntry(dir, part, listings);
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

std::optional<std::string> ResolveDosPath(const std::string& dosPath, DirectoryListings* listings) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last, listings);
  if (!dir) return std::nullopt;
  auto entry = FindEntry(*dir, last, listings);
  if (!entry || !Exists(*entry)) return std::nullopt;
  return entry->string();
}

bool IsExistingRegularFile(const std::string& dosPath, DirectoryListings* listings) {
  auto path = ResolveDosPath(dosPath, listings);
  return path && IsRegular(*path);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath, DirectoryListings* listings) {
  auto reader = FileReader::Open(dosPath, listings);
  if (!reader) return std::nullopt;
  // Room for a byte more than the size lets the read after it find the end.
  std::vector<uint8_t> bytes(reader->SizeAtOpen() + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    auto n = reader->Read(bytes.data() + done, bytes.size() - done);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    done += *n;
  }
  bytes.resize(done);
  return bytes;
}

bool WriteFileAtomically(const std::string& dosPath, const std::vector<uint8_t>& bytes, DirectoryListings* listings) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last, listings);
  if (!dir) return false;
  // An existing file of another case is the file DOS would overwrite.
  fs::path target = FindEntry(*dir, last, listings).value_or(*dir / last);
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

bool IsSameExistingFile(const std::string& firstDosPath, const std::string& secondDosPath,
                        DirectoryListings* listings) {
  auto first = ResolveDosPath(firstDosPath, listings);
  auto second = ResolveDosPath(secondDosPath, listings);
  if (!first || !second) return false;
  std::error_code ec;
  return fs::equivalent(*first, *second, ec) && !ec;
}

}  // namespace q7::platform
