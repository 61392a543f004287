/*
 * Finds directory entries without regard to case, either through listings kept in the object or by
 * a fresh scan. Both ways share the same lowering and the same tie-break, so they agree on an
 * unchanged directory.
 */
#include "platform/directory_listings.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace q7::platform {
namespace {

std::string Lowered(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 may have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Calls take(name) for every entry of dir ("" is the current directory).
template <typename Take>
void ListDirectory(const std::string& dir, Take take) {
  std::error_code ec;
  // With the error code nothing is thrown: a directory that cannot be opened yields no names, and
  // a failure midway ends the listing.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) take(it->path().filename().string());
}

}  // namespace

std::optional<std::string> DirectoryListings::MatchIgnoringCase(const std::string& dir,
                                                                const std::string& component) {
  auto listing = listed_.find(dir);
  if (listing == listed_.end()) {
    // Stored before listing, so an empty or unreadable directory is remembered too.
    listing = listed_.emplace(dir, std::unordered_map<std::string, std::string>{}).first;
    auto& names = listing->second;
    ListDirectory(dir, [&names](const std::string& name) {
      auto [slot, added] = names.emplace(Lowered(name), name);
      // Names compare by bytes, so "README" beats "Readme".
      if (!added && name < slot->second) slot->second = name;
    });
  }
  auto found = listing->second.find(Lowered(component));
  if (found == listing->second.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> ListAndMatchIgnoringCase(const std::string& dir, const std::string& component) {
  const std::string wanted = Lowered(component);
  std::optional<std::string> best;
  ListDirectory(dir, [&](const std::string& name) {
    if (Lowered(name) == wanted && (!best || name < *best)) best = name;
  });
  return best;
}

}  // namespace q7::platform
