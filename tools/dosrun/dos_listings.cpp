#include "dosrun/dos_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>

namespace dosrun {
namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A listing is trusted only when it began a clock tick or more after the
// directory's last change: some file systems keep times to a second or two
// (their times have no nanoseconds), the others to the kernel's coarse clock.
timespec TrustedAfter(const timespec& changed) {
  if (changed.tv_nsec == 0) return timespec{changed.tv_sec + 2, 0};
  constexpr long kTickNanoseconds = 20'000'000;  // a few ticks of the coarse clock
  timespec later{changed.tv_sec, changed.tv_nsec + kTickNanoseconds};
  if (later.tv_nsec >= 1'000'000'000) {
    later.tv_sec += 1;
    later.tv_nsec -= 1'000'000'000;
  }
  return later;
}

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

timespec LastChange(const struct stat& info) {
  return Before(info.st_mtim, info.st_ctim) ? info.st_ctim : info.st_mtim;
}

// Lowered name to the smallest entry of that name, for the directory at dirFd.
std::unordered_map<std::string, std::string> List(int dirFd) {
  std::unordered_map<std::string, std::string> names;
  int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto [slot, added] = names.emplace(Lowered(name), name);
    if (!added && name < slot->second) slot->second = name;
  }
  ::closedir(dir);
  return names;
}

}  // namespace

std::optional<std::string> FolderListings::MatchIgnoringCase(int dirFd, const std::string& key,
                                                             const std::string& name) {
  struct stat info{};
  if (::fstat(dirFd, &info) != 0) return std::nullopt;
  const timespec changed = LastChange(info);
  auto found = listings_.find(key);
  bool fresh = found != listings_.end() && found->second.device == info.st_dev &&
               found->second.inode == info.st_ino && Same(found->second.changed, changed) &&
               Before(TrustedAfter(changed), found->second.listedAt);
  if (!fresh) {
    Listing listing{info.st_dev, info.st_ino, changed, {}, {}};
    // File times come from the coarse clock: taken first, a change made
    // while listing leaves the listing no later than it.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &listing.listedAt);
    listing.byLoweredName = List(dirFd);
    found = listings_.insert_or_assign(key, std::move(listing)).first;
  }
  auto match = found->second.byLoweredName.find(Lowered(name));
  if (match == found->second.byLoweredName.end()) return std::nullopt;
  return match->second;
}

}  // namespace dosrun
