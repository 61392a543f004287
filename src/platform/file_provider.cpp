#include "platform/file_provider.h"

namespace q7::platform {

std::optional<std::vector<uint8_t>> ReadWholeFile(FileProvider& files, const std::string& dosPath) {
  std::unique_ptr<OpenFile> file = files.Open(dosPath);
  if (!file) return std::nullopt;
  return ReadToEnd(*file);
}

std::optional<std::vector<uint8_t>> ReadToEnd(OpenFile& file) {
  // Room for a byte more than the size lets the read after it find the end.
  std::vector<uint8_t> bytes(file.SizeAtOpen() + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    auto n = file.Read(bytes.data() + done, bytes.size() - done);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    done += *n;
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace q7::platform
