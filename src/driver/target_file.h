#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/directory_listings.h"

namespace q7 {

// Writes the code image to the target, atomically. Stops with an error, and
// leaves no file of that name, when the target cannot be written; refuses
// to replace the source file itself.
// Given the compile's listings, its folders are not listed again.
void WriteTarget(const std::vector<uint8_t>& image, const std::string& target, const std::string& source,
                 platform::DirectoryListings* listings = nullptr);

// After a failed run: removes an earlier file of the target's name, so that
// no stale target survives (never the source file itself).
void DiscardTarget(const std::string& target, const std::string& source);

}  // namespace q7
