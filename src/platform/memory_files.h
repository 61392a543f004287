#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_provider.h"

namespace q7::platform {

// Files held in memory, for the browser and for tests. A name is stored
// with "/" between its folders and without "." folders; one that is not
// found as written is matched ignoring case (the smallest name of several).
class MemoryFiles final : public FileProvider {
 public:
  // Adds the file or replaces its content.
  void Set(const std::string& dosPath, std::vector<uint8_t> bytes);
  void Set(const std::string& dosPath, std::string_view text);
  // Removes the file the name reaches; false when it reaches none.
  bool Remove(const std::string& dosPath);

  std::unique_ptr<OpenFile> Open(const std::string& dosPath) override;
  bool IsRegularFile(const std::string& dosPath) override;
  std::optional<std::string> Resolve(const std::string& dosPath) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;

 private:
  using Content = std::shared_ptr<const std::vector<uint8_t>>;
  std::optional<std::string> Find(const std::string& dosPath) const;
  std::map<std::string, Content> files_;  // by stored name
};

// The stored form of a name: "/" between folders, no "." folders.
std::string NormalizedName(const std::string& dosPath);

// The open form of bytes held in memory; the bytes are shared, not copied.
std::unique_ptr<OpenFile> OpenInMemory(std::shared_ptr<const std::vector<uint8_t>> bytes);

}  // namespace q7::platform
