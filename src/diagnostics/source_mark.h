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
  // The line's text; of a long line only a window around the column, from
  // textColumn on, with more of the line after it when textCut is set.
  std::string lineText;
  uint32_t textColumn = 1;
  bool textCut = false;
};

// The bytes of a line that a report shows at most before and after its
// column: a source of one enormous line gives a report of a few hundred.
inline constexpr std::size_t kShownBeforeColumn = 160;
inline constexpr std::size_t kShownFromColumn = 160;

}  // namespace q7
