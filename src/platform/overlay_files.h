#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_provider.h"
#include "platform/memory_files.h"

namespace q7::platform {

// Unsaved buffers over another provider, for an editor: a buffer stands in
// for the file of its name, or is a file of its own where the provider
// below has none. A buffer is named as the provider below names the file
// (its Resolve answer) or by the name the sources use.
class OverlayFiles final : public FileProvider {
 public:
  explicit OverlayFiles(FileProvider& below) : below_(below) {}

  void SetBuffer(const std::string& name, std::string_view text) { buffers_.Set(name, text); }
  // False when there was no buffer of that name.
  bool RemoveBuffer(const std::string& name) { return buffers_.Remove(name); }

  std::unique_ptr<OpenFile> Open(const std::string& dosPath) override;
  bool IsRegularFile(const std::string& dosPath) override;
  std::optional<std::string> Resolve(const std::string& dosPath) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;

 private:
  // The buffer's name when a buffer stands for the file.
  std::optional<std::string> BufferFor(const std::string& dosPath);

  FileProvider& below_;
  MemoryFiles buffers_;
};

}  // namespace q7::platform
