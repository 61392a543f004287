#pragma once
#include "platform/directory_listings.h"
#include "platform/file_provider.h"

namespace q7::platform {

// The host's files, looked up as DOS would (see ResolveDosPath). Each folder
// is listed once for the lifetime of the provider, so one belongs to one
// compile: files created later in a folder already listed are not seen.
class HostFiles final : public FileProvider {
 public:
  std::unique_ptr<OpenFile> Open(const std::string& dosPath) override;
  bool IsRegularFile(const std::string& dosPath) override;
  std::optional<std::string> Resolve(const std::string& dosPath) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;

  // For the host's own operations beside the compile (writing the target).
  DirectoryListings& Listings() { return listings_; }

 private:
  DirectoryListings listings_;
};

}  // namespace q7::platform
