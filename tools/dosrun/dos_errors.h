#pragma once
#include <cstdint>

namespace dosrun {

// The DOS error codes that the file functions return in AX with CF set.
enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 0x01,
  FileNotFound = 0x02,
  PathNotFound = 0x03,
  TooManyOpenFiles = 0x04,
  AccessDenied = 0x05,
  InvalidHandle = 0x06,
  InvalidAccessCode = 0x0C,
  SeekError = 0x19,
};

// A value or the DOS error that prevented it.
template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::None;
  bool ok() const { return error == DosError::None; }
  static DosResult Fail(DosError e) { return DosResult{T{}, e}; }
};

}  // namespace dosrun
