#include "scanner/source_stack.h"

#include <algorithm>

#include "platform/files.h"
#include "scanner/scanner.h"

namespace q7 {

SourceStack::~SourceStack() {
  // One file at a time: however deep the uses, no recursion.
  while (Pop()) {
  }
}

std::optional<SourcePosition> SourceStack::Position() const {
  if (!top_) return std::nullopt;
  return SourcePosition{top_->Name, top_->Line, top_->Column};
}

std::optional<SourceSpot> SourceStack::Spot() const {
  if (!top_) return std::nullopt;
  return SpotOf(*top_, top_->tokenStart);
}

std::optional<SourceSpot> SourceStack::SpotAt(const TokenStart& start) const {
  if (!top_) return std::nullopt;
  return SpotOf(*top_, start);
}

SourceSpot SpotOf(const SourceFile& file, const TokenStart& start) {
  const std::vector<uint8_t>& text = file.text;
  const std::size_t lineStart = std::min(start.LineStart, text.size());
  std::size_t lineEnd = lineStart;
  while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r' &&
         text[lineEnd] != static_cast<uint8_t>(EndOfInput))
    ++lineEnd;
  SourceSpot spot;
  spot.file = file.Name;
  spot.line = start.Line;
  spot.column = static_cast<uint32_t>(start.Offset - start.LineStart + 1);
  spot.lineText.assign(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                       text.begin() + static_cast<std::ptrdiff_t>(lineEnd));
  return spot;
}

void SourceStack::Push(std::unique_ptr<SourceFile> file) {
  file->Previous = std::move(top_);
  top_ = std::move(file);
}

bool SourceStack::Pop() {
  if (!top_) return false;
  top_ = std::move(top_->Previous);
  return true;
}

void OpenSource(Scanner& scan, const std::string& name) {
  auto bytes = platform::ReadFileBytes(name);
  if (!bytes) Fatal(scan.Report, "can'nt open text");
  auto file = std::make_unique<SourceFile>();
  file->Name = name;
  file->text = std::move(*bytes);
  file->held = std::make_unique<HeldBytes>(scan.Heap, sizeof(SourceFile) + name.size() + 1);
  file->Line = 1;
  file->Column = 0;
  file->UngetPending = false;
  if (!file->text.empty() && file->text[0] != static_cast<uint8_t>(EndOfInput)) {
    file->LookAhead = static_cast<char>(file->text[0]);
    file->readPos = 1;
  } else {
    file->LookAhead = EndOfInput;
    file->readPos = file->text.size();
  }
  scan.Sources.Push(std::move(file));
}

void CloseSource(Scanner& scan) {
  if (!scan.Sources.Pop()) FatalWithoutPosition("file not open");
}

char NextChar(Scanner& scan) {
  SourceFile& src = *scan.Sources.Top();
  if (src.AtEnd() && scan.InsideSubroutine) Fatal(scan.Report, "unexpected end of file");
  char result = src.LookAhead;
  if (result == '\n') {
    src.lookAheadLine += 1;
    src.lineStartPos = src.lookAheadPos + 1;
  }
  if (src.AtEnd()) {
    src.LookAhead = EndOfInput;
    src.readPos = src.text.size();
    src.lookAheadPos = src.text.size();
  } else {
    src.lookAheadPos = src.readPos;
    src.LookAhead = static_cast<char>(src.text[src.readPos++]);
  }
  if (src.LookAhead == '\n') {
    src.Line = static_cast<uint16_t>(src.Line + 1);
    src.Column = 0;
  }
  src.Column = static_cast<uint16_t>(src.Column + 1);
  return result;
}

char CaseFold(const Scanner& scan, char c) {
  if (scan.options.C && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

void UngetToken(Scanner& scan) { scan.Sources.Top()->UngetPending = true; }

}  // namespace q7
