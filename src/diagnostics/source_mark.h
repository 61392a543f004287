#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace q7 {

// Where a report points: the file name as opened, line and column.
struct SourcePosition {
  std::string file;
  uint16_t line = 0;
  uint16_t column = 0;
};

// Where a token starts: the file as opened and the byte offset in it.
// Cheap to keep; a report that shows the source line resolves it.
struct SourceMark {
  std::string file;
  std::size_t offset = 0;
};

// A mark resolved: 1-based line and byte column, with the text of that
// line for the caret display.
struct SourceSpot {
  std::string file;
  uint32_t line = 0;
  uint32_t column = 0;
  std::string lineText;
};

}  // namespace q7
