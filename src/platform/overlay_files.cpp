/*
 * Lays in-memory buffers over another provider: content comes from a buffer when one stands for
 * the file, while Resolve prefers the name known below, and listings merge both.
 */
#include "platform/overlay_files.h"

#include <algorithm>

namespace q7::platform {

std::optional<std::string> OverlayFiles::BufferFor(const std::string& dosPath) {
  if (auto below = below_.Resolve(dosPath)) {
    // Resolve may answer with a buffer that matches only ignoring case; that could belong to
    // another file below, so this step takes the exact name only.
    if (auto buffer = buffers_.Resolve(*below); buffer && *buffer == NormalizedName(*below)) return buffer;
  }
  return buffers_.Resolve(dosPath);
}

std::unique_ptr<OpenFile> OverlayFiles::Open(const std::string& dosPath) {
  if (auto buffer = BufferFor(dosPath)) return buffers_.Open(*buffer);
  return below_.Open(dosPath);
}

bool OverlayFiles::IsRegularFile(const std::string& dosPath) {
  return BufferFor(dosPath) || below_.IsRegularFile(dosPath);
}

std::optional<std::string> OverlayFiles::Resolve(const std::string& dosPath) {
  if (auto below = below_.Resolve(dosPath)) return below;
  return buffers_.Resolve(dosPath);
}

std::vector<std::string> OverlayFiles::ListFolder(const std::string& folder) {
  std::vector<std::string> names = below_.ListFolder(folder);
  for (std::string& name : buffers_.ListFolder(folder)) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace q7::platform
