#include "scanner/source_stack.h"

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
  if (src.AtEnd()) {
    src.LookAhead = EndOfInput;
    src.readPos = src.text.size();
  } else {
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
