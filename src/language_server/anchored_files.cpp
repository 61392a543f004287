/*
 * Puts the folder before relative names; with an empty folder names pass unchanged, and an empty
 * name or "." gives the folder itself.
 */
#include "language_server/anchored_files.h"

namespace q7::language_server {

std::string AnchoredFiles::Anchored(const std::string& dosPath) const {
  if (folder_.empty() || (!dosPath.empty() && (dosPath[0] == '/' || dosPath[0] == '\\'))) return dosPath;
  if (dosPath.empty() || dosPath == ".") return folder_;
  return folder_ + "/" + dosPath;
}

}  // namespace q7::language_server
