#include "scanner/source_stack.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "platform/files.h"

namespace q7 {

void OpenSource(Context& ctx, const std::string& name) {
  auto bytes = platform::ReadFileBytes(name);
  if (!bytes) FatalAt(ctx.CurrentSource.get(), "can'nt open text");
  auto file = std::make_unique<SourceFile>();
  file->Name = name;
  file->text = std::move(*bytes);
  file->held = std::make_unique<HeldBytes>(ctx.Heap, sizeof(SourceFile) + name.size() + 1);
  file->Line = 1;
  file->Column = 0;
  file->UngetPending = false;
  if (!file->text.empty() && file->text[0] != 0x1A) {
    file->LookAhead = static_cast<char>(file->text[0]);
    file->readPos = 1;
  } else {
    file->LookAhead = EndOfInput;
    file->readPos = file->text.size();
  }
  file->Previous = std::move(ctx.CurrentSource);
  ctx.CurrentSource = std::move(file);
}

void CloseSource(Context& ctx) {
  if (!ctx.CurrentSource) FatalAt(nullptr, "file not open");
  ctx.CurrentSource = std::move(ctx.CurrentSource->Previous);
}

char NextChar(Context& ctx) {
  SourceFile& src = *ctx.CurrentSource;
  if (src.AtEnd() && ctx.stmt.CurrentSub != nullptr) Fatal(ctx, "unexpected end of file");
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

char CaseFold(const Context& ctx, char c) {
  if (ctx.options.C && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

void UngetToken(Context& ctx) { ctx.CurrentSource->UngetPending = true; }

}  // namespace q7
