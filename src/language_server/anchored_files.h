#pragma once
#include <string>

#include "platform/file_provider.h"

namespace q7::language_server {

// Files named relative to the workspace's folder rather than to the
// process's current one: the server's compiles look up used sources,
// libraries and q7x86.cfg where q7c run in that folder would.
class AnchoredFiles final : public platform::FileProvider {
 public:
  AnchoredFiles(platform::FileProvider& below, std::string folder) : below_(below), folder_(std::move(folder)) {}

  std::unique_ptr<platform::OpenFile> Open(const std::string& dosPath) override { return below_.Open(Anchored(dosPath)); }
  bool IsRegularFile(const std::string& dosPath) override { return below_.IsRegularFile(Anchored(dosPath)); }
  std::optional<std::string> Resolve(const std::string& dosPath) override { return below_.Resolve(Anchored(dosPath)); }
  std::vector<std::string> ListFolder(const std::string& folder) override { return below_.ListFolder(Anchored(folder)); }

  // The name as the folder's: "x.q7" -> "FOLDER/x.q7"; absolute names stay.
  std::string Anchored(const std::string& dosPath) const;

 private:
  platform::FileProvider& below_;
  std::string folder_;
};

}  // namespace q7::language_server
