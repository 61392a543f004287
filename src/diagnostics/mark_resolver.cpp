#include "diagnostics/mark_resolver.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/files.h"

namespace q7 {
namespace {

constexpr std::size_t kPiece = 256 * 1024;

bool EndsLine(uint8_t c) { return c == '\n' || c == '\r' || c == platform::kEndOfText; }

}  // namespace

const MarkResolver::LineStarts* MarkResolver::LinesOf(const std::string& file) {
  auto known = lines_.find(file);
  if (known != lines_.end()) return known->second ? &*known->second : nullptr;
  std::optional<LineStarts>& entry = lines_[file];
  auto reader = files_->Open(file);
  if (!reader) return nullptr;
  LineStarts lines;
  lines.starts.push_back(0);
  std::vector<uint8_t> piece(kPiece);
  for (;;) {
    auto n = reader->Read(piece.data(), piece.size());
    if (!n) return nullptr;
    if (*n == 0) break;
    for (std::size_t i = 0; i < *n; ++i) {
      if (piece[i] == '\n') lines.starts.push_back(lines.size + i + 1);
    }
    lines.size += *n;
  }
  entry = std::move(lines);
  return &*entry;
}

std::optional<SourceSpot> MarkResolver::Resolve(const SourceMark& mark, bool withText) {
  const LineStarts* lines = LinesOf(mark.file);
  if (!lines || mark.offset > lines->size) return std::nullopt;
  // The last line that starts at or before the mark holds it.
  const auto next = std::upper_bound(lines->starts.begin(), lines->starts.end(), mark.offset);
  const std::size_t lineStart = *(next - 1);
  SourceSpot spot;
  spot.file = mark.file;
  spot.line = static_cast<uint32_t>(next - lines->starts.begin());
  spot.column = static_cast<uint32_t>(mark.offset - lineStart + 1);
  // The line's text runs from its start to the first line end at or after
  // the mark (a carriage return or an end-of-text byte ends it too); of a
  // long line only the window around the mark is read.
  if (!withText) return spot;
  auto reader = files_->Open(mark.file);
  if (!reader) return spot;
  const std::size_t from = mark.offset - std::min(mark.offset - lineStart, kShownBeforeColumn);
  const std::size_t upTo = mark.offset + kShownFromColumn;
  spot.textColumn = static_cast<uint32_t>(from - lineStart + 1);
  std::array<uint8_t, 4096> piece;
  for (std::size_t at = from;;) {
    auto n = reader->ReadAt(at, piece.data(), std::min(piece.size(), upTo + 1 - at));
    if (!n || *n == 0) break;
    std::size_t i = 0;
    for (; i < *n; ++i) {
      if (at + i >= mark.offset && EndsLine(piece[i])) break;
    }
    if (at + i > upTo) {
      spot.textCut = true;
      i = upTo - at;
    }
    spot.lineText.append(reinterpret_cast<const char*>(piece.data()), i);
    if (i < *n || spot.textCut) break;
    at += *n;
  }
  return spot;
}

}  // namespace q7
