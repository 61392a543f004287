#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "libraries/library_layout.h"

namespace q7lib {

// The layout is the compiler's own.
using q7::library_layout::kChainHeadOffset;
using q7::library_layout::kHeaderSize;
using q7::library_layout::kImageBase;
using q7::library_layout::kLargestFile;
using q7::library_layout::kMagic;
using q7::library_layout::kMagicSize;
using q7::library_layout::kRecordHeaderSize;
using q7::library_layout::kRecordLinkOffset;
using q7::library_layout::kRecordMarker;
using q7::library_layout::kRecordMarkerOffset;
using q7::library_layout::kRecordParamBytesOffset;
using q7::library_layout::kRecordPriorityOffset;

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
// The same for the first bytes of a longer file of fileSize bytes.
LibraryFile ParseLibrary(std::span<const uint8_t> bytes, std::size_t fileSize);

}  // namespace q7lib
