#include "platform/files.h"

#include "platform/creation_mask.h"
#include "platform/file_reader.h"
#include "platform/proc_files.h"
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace q7::platform {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool IsRegular(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Host paths are plain strings joined with "/": the lookup runs for every
// file a compile opens, so it builds no path objects.
std::string Join(const std::string& dir, const std::string& name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir);
  if (!dir.empty() && dir.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// The entry of dir named like component: exact first, then ignoring case.
// Of several case-insensitive matches the smallest name wins, so the answer
// does not depend on the order in which the directory lists its entries.
// With listings, a directory listed before is not listed again.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& component,
                                     DirectoryListings* listings) {
  std::string exact = Join(dir, component);
  if (component == "." || component == ".." || Exists(exact)) return exact;
  std::optional<std::string> best =
      listings ? listings->MatchIgnoringCase(dir, component) : ListAndMatchIgnoringCase(dir, component);
  if (!best) return std::nullopt;
  return Join(dir, *best);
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
std::optional<std::string> ResolveDirectory(const std::string& dosPath, std::string& lastComponent,
                                            DirectoryListings* listings = nullptr) {
  bool absolute = false;
  std::vector<std::string> parts = SplitDosPath(dosPath, absolute);
  if (parts.empty()) return std::nullopt;
  lastComponent = parts.back();
  parts.pop_back();
  // When the directory exists as typed, every component is its exact match.
  std::string dir;
  if (absolute) dir.push_back('/');
  for (const auto& part : parts) dir = Join(dir, part);
  if (dir.empty() || Exists(dir)) return dir;
  dir.clear();
  if (absolute) dir.push_back('/');
  for (const auto& part : parts) {
    auto next = FindEntry(dir, part, listings);
    if (!next) return std::nullopt;
    dir = *next;
  }
  return dir;
}

// The permissions a newly created file gets: rw for all, less the umask.
mode_t NewFileMode() { return 0666 & ~FileCreationMask(); }

// Writes into an existing file that is no regular one (a device, a pipe),
// or, appending, into the file that an entry of /proc stands for.
bool WriteInto(const std::string& target, std::span<const uint8_t> bytes, int flags = 0) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, bytes);
  return ::close(fd) == 0 && ok;
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a write to a path lands.
struct Destination {
  enum class Kind { Replace, WriteInto, AppendInto } kind;
  std::string path;
};

// Follows a chain of symbolic links to the file it names, which a write
// replaces in that file's own folder (a relative link counts from the
// link's folder; a dangling link names the file to create). A device or a
// pipe is written into. So is an entry of /proc, such as /proc/self/fd/1
// that /dev/stdout leads to: it stands for an open file of this process,
// which is appended to, as a write to that descriptor would. Nothing for a
// loop of links or one that cannot be read.
std::optional<Destination> FollowLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as the kernel allows
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return std::nullopt;
      return Destination{Destination::Kind::Replace, path};
    }
    if (!S_ISLNK(st.st_mode)) {
      bool special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
      return Destination{special ? Destination::Kind::WriteInto : Destination::Kind::Replace, path};
    }
    std::string folder = DirectoryOf(path);
    if (IsOnProcfs(folder)) return Destination{Destination::Kind::AppendInto, path};
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : Join(folder, target);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveDosPath(const std::string& dosPath, DirectoryListings* listings) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last, listings);
  if (!dir) return std::nullopt;
  auto entry = FindEntry(*dir, last, listings);
  if (!entry || !Exists(*entry)) return std::nullopt;
  return entry;
}

bool IsExistingRegularFile(const std::string& dosPath, DirectoryListings* listings) {
  auto path = ResolveDosPath(dosPath, listings);
  return path && IsRegular(*path);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath, DirectoryListings* listings) {
  auto reader = FileReader::Open(dosPath, listings);
  if (!reader) return std::nullopt;
  return ReadToEnd(*reader);
}

bool WriteAllBytes(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFileAtomically(const std::string& dosPath, std::span<const uint8_t> bytes, DirectoryListings* listings,
                         BytesWriter writeBytes) {
  std::string last;
  auto dir = ResolveDirectory(dosPath, last, listings);
  if (!dir) return false;
  // An existing file of another case is the file DOS would overwrite.
  std::string named = FindEntry(*dir, last, listings).value_or(Join(*dir, last));
  // Renaming over a link would put a plain file in its place and leave the
  // file it names old; renaming over a device (/dev/null) or the link
  // /dev/stdout would take it away from every program.
  std::optional<Destination> destination = FollowLinks(named);
  if (!destination) return false;
  if (destination->kind == Destination::Kind::WriteInto) return WriteInto(destination->path, bytes);
  if (destination->kind == Destination::Kind::AppendInto) return WriteInto(destination->path, bytes, O_APPEND);
  TemporaryFile temporary(DirectoryOf(destination->path));
  if (!temporary.Created()) return false;
  if (!writeBytes(temporary.Descriptor(), bytes)) return false;
  if (::fchmod(temporary.Descriptor(), NewFileMode()) != 0) return false;
  return temporary.Commit(destination->path);
}

bool IsSameExistingFile(const std::string& firstDosPath, const std::string& secondDosPath,
                        DirectoryListings* listings) {
  auto first = ResolveDosPath(firstDosPath, listings);
  auto second = ResolveDosPath(secondDosPath, listings);
  struct stat a;
  struct stat b;
  if (!first || !second || ::stat(first->c_str(), &a) != 0 || ::stat(second->c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace q7::platform
