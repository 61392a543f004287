#pragma once
#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

namespace dosrun {

// The case-insensitive answers of the drive folder's directories: each is
// listed once and again only when it may have changed since: when the
// program changed it (Forget), or when its change time moved, or when the
// listing began within a tick of the file system's clock after the last
// change, which a later change in the same tick would not move.
class FolderListings {
 public:
  // The entry of the directory open at dirFd (`key` names it) whose name
  // equals `name` ignoring case, the smallest such name when several do.
  std::optional<std::string> MatchIgnoringCase(int dirFd, const std::string& key,
                                               const std::string& name);
  void Forget(const std::string& key) { listings_.erase(key); }

 private:
  struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};   // the later of the directory's modification and change times
    timespec listedAt{};  // the coarse clock when the listing began
    std::unordered_map<std::string, std::string> byLoweredName;
  };

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace dosrun
