#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace q7::language_server {

// A place as the protocol counts it: line from 0, character in UTF-16
// code units from 0.
struct TextPosition {
  size_t line = 0;
  size_t character = 0;
  bool operator==(const TextPosition&) const = default;
};

// The starts of a text's lines, to go between byte offsets and protocol
// positions. Lines end at "\n"; a "\r" before it belongs to the line.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  size_t LineCount() const { return starts_.size(); }
  // The byte offset of a position, clamped to its line and to the text.
  size_t OffsetOf(std::string_view text, TextPosition position) const;
  // The position of a line (from 0) and a byte column in it (from 0).
  TextPosition PositionOf(std::string_view text, size_t line, size_t byteColumn) const;
  // The line's text without its line end.
  std::string_view Line(std::string_view text, size_t line) const;

 private:
  std::vector<size_t> starts_;
};

}  // namespace q7::language_server
