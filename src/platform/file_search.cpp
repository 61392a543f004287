/*
 * Builds an ordered list of candidate paths and returns the first that reaches a regular file,
 * asking either the host lookup or a provider. The result is the candidate as built, not the
 * resolved host path.
 */
#include "platform/file_search.h"

#include "platform/files.h"

namespace q7::platform {

std::vector<std::string> SearchCandidates(const std::string& name, const std::string& directories) {
  std::vector<std::string> candidates{name};
  std::string rest = directories;
  while (!rest.empty()) {
    std::size_t end = rest.find(';');
    std::string dir = rest.substr(0, end);
    // A trailing ";" leaves nothing to read and adds no candidate.
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    // An empty entry gives "\" and so the root directory.
    bool joined = !dir.empty() && (dir.back() == ':' || dir.back() == '\\');
    // For "A.INC" and "C:\LIB;D:" the candidates are "A.INC", "C:\LIB\A.INC" and "D:A.INC".
    candidates.push_back(dir + (joined ? "" : "\\") + name);
  }
  return candidates;
}

std::string SearchFile(const std::string& name, const std::string& directories, DirectoryListings* listings) {
  for (const std::string& candidate : SearchCandidates(name, directories)) {
    if (IsExistingRegularFile(candidate, listings)) return candidate;
  }
  return "";
}

std::string SearchFile(const std::string& name, const std::string& directories, FileProvider& files) {
  for (const std::string& candidate : SearchCandidates(name, directories)) {
    if (files.IsRegularFile(candidate)) return candidate;
  }
  return "";
}

}  // namespace q7::platform
