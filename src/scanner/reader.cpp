#include "scanner/reader.h"

#include <cstring>

namespace q7 {
namespace {

// Each character of [from, to) has become the look-ahead in turn: count
// lines and columns as NextChar does for each.
// Moves the line and column past from..to, which holds lineFeeds line feeds,
// the last at lastLineFeed (none: nullptr).
void MovePast(SourceFile& src, const uint8_t* from, const uint8_t* to, uint16_t lineFeeds,
              const uint8_t* lastLineFeed) {
  src.Line = static_cast<uint16_t>(src.Line + lineFeeds);
  src.Column = lastLineFeed ? static_cast<uint16_t>(to - lastLineFeed)
                            : static_cast<uint16_t>(src.Column + (to - from));
}

// Counts the line feeds of [from, to) into lineFeeds, keeping the last.
void CountLineFeeds(const uint8_t* from, const uint8_t* to, uint16_t& lineFeeds, const uint8_t*& lastLineFeed) {
  for (const uint8_t* p = from; (p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(to - p))));
       ++p) {
    lineFeeds = static_cast<uint16_t>(lineFeeds + 1);
    lastLineFeed = p;
  }
}

void CountLoaded(SourceFile& src, const uint8_t* from, const uint8_t* to) {
  const uint8_t* lastLineFeed = nullptr;
  uint16_t lineFeeds = 0;
  CountLineFeeds(from, to, lineFeeds, lastLineFeed);
  MovePast(src, from, to, lineFeeds, lastLineFeed);
}

}  // namespace

void OpenSource(Scanner& scan, const std::string& name) {
  auto reader = scan.Files->Open(name);
  if (!reader) Fatal(scan.Report, "can'nt open text");
  auto file = std::make_unique<SourceFile>();
  file->Name = name;
  file->Rest = std::move(reader);
  const bool any = file->ReadOn();
  if (file->ReadFailed) Fatal(scan.Report, "can'nt open text");
  file->Held = std::make_unique<HeldBytes>(scan.Heap, SourceFile::kMeteredSize + name.size() + 1);
  file->Line = 1;
  file->Column = 0;
  file->UngetPending = false;
  if (any && file->Text[0] != static_cast<uint8_t>(EndOfInput)) {
    file->LookAhead = static_cast<char>(file->Text[0]);
    file->ReadPos = 1;
  } else {
    file->LookAhead = EndOfInput;
    file->Finish();
  }
  scan.Sources.Push(std::move(file));
}

void CloseSource(Scanner& scan) {
  if (!scan.Sources.Pop()) FatalWithoutPosition("file not open");
}

char NextCharAtEdge(Scanner& scan) {
  SourceFile& src = *scan.Sources.Top();
  const bool atEnd = src.AtEnd();
  if (src.ReadFailed) Fatal(scan.Report, "can'nt open text");
  if (atEnd && scan.InsideSubroutine) Fatal(scan.Report, "unexpected end of file");
  if (!atEnd) return src.ShiftLookAhead(static_cast<char>(src.Text[src.ReadPos++]));
  const char result = src.ShiftLookAhead(EndOfInput);
  src.Finish();
  return result;
}

bool SkipPast(Scanner& scan, char stop) {
  SourceFile& src = *scan.Sources.Top();
  while (src.LookAhead != EndOfInput) {
    if (src.ReadPos >= src.Text.size() && !src.ReadOn()) return false;  // NextChar reports a failed read
    const uint8_t* begin = src.Text.data() + src.ReadPos;
    const uint8_t* end = src.Text.data() + src.Text.size();
    const uint8_t* endMark = src.Text.data() + src.EndMarkPos;
    // Each character from begin to the one after the stop (or to the end of
    // the piece) becomes the look-ahead once; an end of input on the way, or
    // a stop that ends the piece, is left to NextChar.
    const uint8_t* last = begin;  // when the look-ahead is the stop
    bool takesStop = true;
    if (src.LookAhead != stop) {
      auto* at = static_cast<const uint8_t*>(std::memchr(begin, stop, static_cast<std::size_t>(end - begin)));
      takesStop = at && at + 1 < end;
      last = takesStop ? at + 1 : end - 1;
    }
    if (last >= endMark) return false;
    CountLoaded(src, begin, last + 1);
    src.LookAhead = static_cast<char>(*last);
    src.ReadPos = static_cast<std::size_t>(last - src.Text.data()) + 1;
    if (takesStop) return true;
  }
  return false;
}

bool SkipCommentRun(Scanner& scan, const std::array<bool, 256>& isBlank) {
  SourceFile& src = *scan.Sources.Top();
  if (src.ReadPos == 0 || src.ReadPos > src.EndMarkPos) return false;
  const uint8_t* base = src.Text.data();
  const uint8_t* open = base + src.ReadPos - 1;  // the look-ahead, unless a piece began since
  if (*open != '{' || src.LookAhead != '{') return false;
  // Nothing at or past the end mark is looked at: an end of text there
  // ends the input, and the next piece is NextChar's to read.
  const uint8_t* limit = base + src.EndMarkPos;
  uint16_t lineFeeds = 0;
  const uint8_t* lastLineFeed = nullptr;
  const uint8_t* next = nullptr;  // the new look-ahead once a comment is taken
  for (const uint8_t* at = open; at + 1 < limit && at[1] != '$';) {
    auto* close = static_cast<const uint8_t*>(std::memchr(at + 1, '}', static_cast<std::size_t>(limit - at - 1)));
    // The character after the "}" must be in memory to become the look-ahead.
    if (!close || close + 1 >= limit) break;
    CountLineFeeds(at + 1, close, lineFeeds, lastLineFeed);
    const uint8_t* after = close + 1;
    while (after + 1 < limit && isBlank[*after]) {
      if (*after == '\n') {
        lineFeeds = static_cast<uint16_t>(lineFeeds + 1);
        lastLineFeed = after;
      }
      ++after;
    }
    next = after;
    if (*after != '{') break;
    at = after;
  }
  if (!next) return false;
  // The characters after the opening "{" up to the new look-ahead have each
  // been the look-ahead in turn; the last line feed counts where it is.
  if (*next == '\n') {
    lineFeeds = static_cast<uint16_t>(lineFeeds + 1);
    lastLineFeed = next;
  }
  MovePast(src, open + 1, next + 1, lineFeeds, lastLineFeed);
  src.LookAhead = static_cast<char>(*next);
  src.ReadPos = static_cast<std::size_t>(next - base) + 1;
  return true;
}

std::string_view TakeRun(Scanner& scan, const std::array<bool, 256>& inRun) {
  SourceFile& src = *scan.Sources.Top();
  if (src.ReadPos == 0 || src.ReadPos > src.Text.size()) return {};
  const uint8_t* first = src.Text.data() + src.ReadPos - 1;  // the look-ahead, unless a piece began since
  if (static_cast<char>(*first) != src.LookAhead || !inRun[*first]) return {};
  const uint8_t* end = src.Text.data() + src.Text.size();
  const uint8_t* after = src.Text.data() + src.ReadPos;
  // Line feeds are counted on the way: runs are short, and a second pass
  // over one costs more than the run itself. A run that cannot hold one
  // (a word) is only measured.
  const uint8_t* lastLineFeed = nullptr;
  uint16_t lineFeeds = 0;
  if (!inRun['\n']) {
    while (after < end && inRun[*after]) ++after;
  } else {
    for (; after < end && inRun[*after]; ++after) {
      if (*after == '\n') {
        lineFeeds = static_cast<uint16_t>(lineFeeds + 1);
        lastLineFeed = after;
      }
    }
  }
  // The run's last character stays as the look-ahead.
  const uint8_t* last = after - 1;
  if (last == first) return {};
  MovePast(src, first + 1, after, lineFeeds, lastLineFeed);
  src.LookAhead = static_cast<char>(*last);
  src.ReadPos = static_cast<std::size_t>(after - src.Text.data());
  return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first)};
}

char CaseFold(const Scanner& scan, char c) {
  if (scan.options.C && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

void UngetToken(Scanner& scan) { scan.Sources.Top()->UngetPending = true; }

}  // namespace q7
