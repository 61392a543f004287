#pragma once
#include <string>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/file_provider.h"

namespace q7::platform {

// The paths tried, in order: the name itself, then each ";"-separated
// directory of the list joined to the name with "\" (none after ":" or "\").
std::vector<std::string> SearchCandidates(const std::string& name, const std::string& directories);

// The first candidate that is an existing regular file, "" when none is.
std::string SearchFile(const std::string& name, const std::string& directories,
                       DirectoryListings* listings = nullptr);
// The same through a file provider.
std::string SearchFile(const std::string& name, const std::string& directories, FileProvider& files);

}  // namespace q7::platform
