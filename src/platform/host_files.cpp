/*
 * Serves a compile's files from the host under DOS-style names. Each path lookup goes through the
 * one listings_ member, so opening, testing and resolving see the same folders.
 */
#include "platform/host_files.h"

#include <filesystem>

#include "platform/file_reader.h"
#include "platform/files.h"

namespace q7::platform {

std::unique_ptr<OpenFile> HostFiles::Open(const std::string& dosPath) {
  auto reader = FileReader::Open(dosPath, &listings_);
  if (!reader) return nullptr;
  return std::make_unique<FileReader>(std::move(*reader));
}

bool HostFiles::IsRegularFile(const std::string& dosPath) { return IsExistingRegularFile(dosPath, &listings_); }

std::optional<std::string> HostFiles::Resolve(const std::string& dosPath) {
  return ResolveDosPath(dosPath, &listings_);
}

std::vector<std::string> HostFiles::ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder means the current directory; one that cannot be found gives an empty list.
  auto host = folder.empty() ? std::optional<std::string>(".") : ResolveDosPath(folder, &listings_);
  if (!host) return names;
  std::error_code ec;
  // With ec, a read error ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(*host, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace q7::platform
