#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace q7::platform {

// The case-insensitive answers of the directories one compilation reads
// from: each directory is listed once, however many names are looked up in
// it. It belongs to that compilation; files it creates later are not seen.
class DirectoryListings {
 public:
  // The entry of dir whose name equals component ignoring case, the
  // smallest such name when several do; nothing when none does.
  std::optional<std::string> MatchIgnoringCase(const std::string& dir, const std::string& component);

 private:
  // Per directory: lower-case name to the smallest entry of that name.
  std::map<std::string, std::unordered_map<std::string, std::string>> listed_;
};

// The directory's entry named like component ignoring case (the smallest of
// several), listing it afresh.
std::optional<std::string> ListAndMatchIgnoringCase(const std::string& dir, const std::string& component);

}  // namespace q7::platform
