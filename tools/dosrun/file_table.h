#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "dosrun/console.h"
#include "dosrun/dos_errors.h"
#include "dosrun/dos_path.h"

namespace dosrun {

// The program's handle table. Handles 0, 1 and 2 are the console's input,
// output and error streams; 3 and 4 are reserved as in DOS (AUX and PRN,
// not provided), so the first file opened gets handle 5.
class FileTable {
 public:
  static constexpr int kHandleCount = 20;
  static constexpr uint16_t kFirstFileHandle = 5;

  enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
  enum class Origin : uint8_t { Start = 0, Current = 1, End = 2 };

  // Writes to files stop the run at the file limit (0: none); see
  // EnforceFileLimit.
  FileTable(DosFolder& folder, Console& console, uint64_t fileLimit = 0);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  DosResult<uint16_t> Create(const std::string& dosPath);
  DosResult<uint16_t> Open(const std::string& dosPath, uint8_t accessMode);
  DosError Close(uint16_t handle);
  DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> buffer);
  // A write of zero bytes sets the file's size to the current position.
  DosResult<uint16_t> Write(uint16_t handle, std::span<const uint8_t> bytes);
  DosResult<uint32_t> Seek(uint16_t handle, uint8_t origin, int32_t offset);
  DosError Delete(const std::string& dosPath);
  // The device information word of IOCTL function 00h.
  DosResult<uint16_t> DeviceInfo(uint16_t handle) const;

 private:
  enum class Kind : uint8_t { Closed, ConsoleIn, ConsoleOut, ConsoleErr, File };
  struct Entry {
    Kind kind = Kind::Closed;
    int fd = -1;
    Access access = Access::Read;
  };

  const Entry* Find(uint16_t handle) const;
  DosResult<uint16_t> OpenHost(const std::string& dosPath, int flags, Access access);
  void EnforceFileLimit(int fd, size_t count) const;

  DosFolder& folder_;
  Console& console_;
  uint64_t fileLimit_;
  uint64_t filesWritten_ = 0;
  std::array<Entry, kHandleCount> entries_{};
};

}  // namespace dosrun
