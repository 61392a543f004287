#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace q7 {

// One name record of a .LIB file and the code that follows it.
struct LibraryRecord {
  std::string Name;
  uint8_t Priority = 0;
  uint8_t ParamBytes = 0;
  std::size_t CodeOffset = 0;  // in the file
  std::size_t CodeSize = 0;
};

// The records of a well-formed .LIB file (magic included), in file order;
// the walk stops at the first record that does not hold.
std::vector<LibraryRecord> ReadLibraryRecords(std::span<const uint8_t> file);

}  // namespace q7
