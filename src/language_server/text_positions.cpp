/*
 * Maps between byte offsets and UTF-16 positions by keeping only the line starts and walking the
 * bytes of one line. The text is not stored, so each call must pass the same text the index was
 * built from.
 */
#include "language_server/text_positions.h"

#include <algorithm>

namespace q7::language_server {
namespace {

// The bytes of the UTF-8 sequence that starts with this byte; a stray
// continuation byte or a byte that is not UTF-8 counts as one character.
size_t SequenceLength(unsigned char lead) {
  // Bytes from F8h up fall through to the next test, which gives them 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) {
  starts_.push_back(0);
  // A final "\n" opens one more, empty line: "a\nb\n" has starts 0, 2 and 4.
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) starts_.push_back(at + 1);
}

std::string_view LineIndex::Line(std::string_view text, size_t line) const {
  if (line >= starts_.size()) return {};
  const size_t start = starts_[line];
  size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

size_t LineIndex::OffsetOf(std::string_view text, TextPosition position) const {
  if (position.line >= starts_.size()) return text.size();
  const std::string_view line = Line(text, position.line);
  size_t byte = 0, units = 0;
  while (byte < line.size() && units < position.character) {
    // A sequence cut off by the line's end must not carry the offset into the next line.
    const size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[byte])), line.size() - byte);
    // A four-byte sequence is a surrogate pair in UTF-16, hence two units.
    units += length == 4 ? 2 : 1;
    byte += length;
  }
  return starts_[position.line] + byte;
}

TextPosition LineIndex::PositionOf(std::string_view text, size_t line, size_t byteColumn) const {
  const std::string_view content = Line(text, line);
  const size_t end = std::min(byteColumn, content.size());
  size_t byte = 0, units = 0;
  while (byte < end) {
    const size_t length = SequenceLength(static_cast<unsigned char>(content[byte]));
    units += length == 4 ? 2 : 1;
    byte += length;
  }
  // Bytes past the line's end count one unit each: column 8 in a 5-byte ASCII line gives character
  // 8.
  return {line, units + (byteColumn > content.size() ? byteColumn - content.size() : 0)};
}

}  // namespace q7::language_server
