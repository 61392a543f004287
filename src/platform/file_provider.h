#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace q7::platform {

// A file opened for reading, read from start to end in pieces so that a
// long file never has to be in memory at once.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // The file's size when it was opened.
  virtual std::size_t SizeAtOpen() const = 0;
  // Reads up to `room` bytes; 0 at the end of the file, nothing on an error.
  virtual std::optional<std::size_t> Read(uint8_t* into, std::size_t room) = 0;
  // The same from the given offset, wherever the reading stands.
  virtual std::optional<std::size_t> ReadAt(std::size_t offset, uint8_t* into, std::size_t room) = 0;
};

// Where a compile's files come from: the host's files (HostFiles), an
// in-memory set (MemoryFiles) or unsaved buffers over another provider
// (OverlayFiles). Names are DOS-style: "\" and "/" both separate folders,
// and a name that is not found as written is looked up ignoring case.
// Nothing below the front door reads a file except through one.
class FileProvider {
 public:
  virtual ~FileProvider() = default;
  // The regular file the name reaches, open for reading; nothing when none.
  virtual std::unique_ptr<OpenFile> Open(const std::string& dosPath) = 0;
  // True when the name reaches an existing regular file.
  virtual bool IsRegularFile(const std::string& dosPath) = 0;
  // The name the provider knows the file by (the host's path), for reports;
  // nothing when the name reaches nothing.
  virtual std::optional<std::string> Resolve(const std::string& dosPath) = 0;
  // The names in a folder ("" is the current one), files and folders alike:
  // what a lookup ignoring case chooses from.
  virtual std::vector<std::string> ListFolder(const std::string& folder) = 0;
};

// The whole file; nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(FileProvider& files, const std::string& dosPath);
// The rest of an open file; nothing on a failed read.
std::optional<std::vector<uint8_t>> ReadToEnd(OpenFile& file);

}  // namespace q7::platform
