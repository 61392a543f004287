#include "scanner/source_stack.h"

#include <cstring>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "platform/files.h"

namespace q7 {

void OpenSource(Context& ctx, const std::string& name) {
  auto bytes = platform::ReadFileBytes(name, &ctx.Listings);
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

void SkipAheadTo(Context& ctx, char stop) {
  SourceFile& src = *ctx.CurrentSource;
  if (src.LookAhead == stop || src.LookAhead == EndOfInput || src.readPos >= src.text.size()) return;
  const uint8_t* begin = src.text.data() + src.readPos;
  const uint8_t* end = src.text.data() + src.text.size();
  auto* at = static_cast<const uint8_t*>(std::memchr(begin, stop, static_cast<std::size_t>(end - begin)));
  // Past the stop there must be a character or an end mark for NextChar to
  // take it without a report, and no end of input may come first.
  if (!at || at + 1 == end || std::memchr(begin, EndOfInput, static_cast<std::size_t>(at - begin))) return;
  // Every character from begin to the stop becomes the look-ahead once.
  uint16_t column = src.Column;
  uint16_t line = src.Line;
  const uint8_t* lineStart = nullptr;
  for (const uint8_t* p = begin; (p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(at - p))));
       ++p) {
    line = static_cast<uint16_t>(line + 1);
    lineStart = p;
  }
  if (lineStart) column = static_cast<uint16_t>(at - lineStart + 1);
  else column = static_cast<uint16_t>(column + (at - begin + 1));
  src.Line = line;
  src.Column = column;
  src.LookAhead = static_cast<char>(*at);
  src.readPos = static_cast<std::size_t>(at - src.text.data()) + 1;
}

char CaseFold(const Context& ctx, char c) {
  if (ctx.options.C && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

void UngetToken(Context& ctx) { ctx.CurrentSource->UngetPending = true; }

}  // namespace q7
