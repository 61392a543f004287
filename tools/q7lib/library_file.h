#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace q7lib {

// The fixed layout of a .LIB file: the magic, then the file offset of the
// last name record (0 when the library has no routine).
inline constexpr char kMagic[] = "lib7q";
inline constexpr std::size_t kMagicSize = 5;
inline constexpr std::size_t kChainHeadOffset = 5;
inline constexpr std::size_t kHeaderSize = 7;
// link word, marker byte, priority, parameter bytes; the name follows.
inline constexpr std::size_t kRecordHeaderSize = 5;
inline constexpr uint8_t kRecordMarker = 0x1B;
// The image is loaded at 100h and addressed with 16 bits.
inline constexpr uint16_t kImageBase = 0x100;
inline constexpr std::size_t kLargestFile = 0xFFFF - kImageBase;

// One routine of the library: its name record and the code after it.
struct NameRecord {
  uint16_t offset = 0;  // file offset of the record
  uint16_t link = 0;    // file offset of the previous record, 0 for the first
  uint8_t marker = kRecordMarker;
  uint8_t priority = 0;
  uint8_t paramBytes = 0;
  std::string name;  // raw bytes as stored, without the closing 0
  std::size_t codeOffset = 0;
  std::size_t codeSize = 0;

  bool operator==(const NameRecord&) const = default;
};

struct Problem {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  std::size_t offset = 0;  // where in the file the fault lies
  std::string message;

  bool operator==(const Problem&) const = default;
};

// What a walk of the chain found. Records that could be read are kept even
// when the chain breaks further on, so that a damaged file still lists what
// the compiler's loader would have defined before it gave up.
struct LibraryFile {
  std::size_t fileSize = 0;
  bool hasHeader = false;  // magic and chain head present
  uint16_t chainHead = 0;
  std::vector<NameRecord> records;  // in file order
  std::vector<Problem> problems;    // in the order the walk met them

  bool Valid() const;
  std::size_t ErrorCount() const;
  std::size_t WarningCount() const;
};

// Reads a .LIB image. Never fails: every fault becomes a Problem.
LibraryFile ParseLibrary(std::span<const uint8_t> bytes);

}  // namespace q7lib
