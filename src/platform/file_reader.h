#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/directory_listings.h"
#include "platform/file_provider.h"

namespace q7::platform {

// A regular file opened for reading from start to end in pieces, so a long
// file never has to be in memory at once.
class FileReader final : public OpenFile {
 public:
  // The regular file the DOS path names (looked up as ResolveDosPath does);
  // nothing when there is none or it cannot be opened.
  static std::optional<FileReader> Open(const std::string& dosPath, DirectoryListings* listings = nullptr);
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() override;

  // The file's size when it was opened.
  std::size_t SizeAtOpen() const override { return size_; }
  // Reads up to `room` bytes; 0 at the end of the file, nothing on an error.
  std::optional<std::size_t> Read(uint8_t* into, std::size_t room) override;
  // The same from the given offset, wherever the reading stands.
  std::optional<std::size_t> ReadAt(std::size_t offset, uint8_t* into, std::size_t room) override;

 private:
  FileReader(int fd, std::size_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace q7::platform
