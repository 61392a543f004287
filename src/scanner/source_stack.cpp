#include "scanner/source_stack.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "platform/files.h"

namespace q7 {

namespace {

// The largest piece of a file read at once: a long file passes through it.
constexpr std::size_t kLargestPiece = 256 * 1024;

}  // namespace

void SourceFile::Finish() {
  readPos = text.size();
  rest.reset();
}

bool SourceFile::ReadOn() {
  if (!rest) return false;
  text.resize(std::min(kLargestPiece, rest->SizeAtOpen() + 1));
  auto n = rest->Read(text.data(), text.size());
  readFailed = !n;
  const std::size_t got = n.value_or(0);
  // A regular file gives less than asked only at its end; closing it then
  // keeps no file open while the sources it uses are compiled.
  if (got < text.size()) rest.reset();
  text.resize(got);
  readPos = 0;
  return got > 0;
}

void OpenSource(Context& ctx, const std::string& name) {
  auto reader = platform::FileReader::Open(name, &ctx.Listings);
  if (!reader) FatalAt(ctx.CurrentSource.get(), "can'nt open text");
  auto file = std::make_unique<SourceFile>();
  file->Name = name;
  file->rest = std::move(*reader);
  bool any = file->ReadOn();
  if (file->readFailed) FatalAt(ctx.CurrentSource.get(), "can'nt open text");
  file->held = std::make_unique<HeldBytes>(ctx.Heap, sizeof(SourceFile) + name.size() + 1);
  file->Line = 1;
  file->Column = 0;
  file->UngetPending = false;
  if (any && file->text[0] != 0x1A) {
    file->LookAhead = static_cast<char>(file->text[0]);
    file->readPos = 1;
  } else {
    file->LookAhead = EndOfInput;
    file->Finish();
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
  bool atEnd = src.AtEnd();
  if (src.readFailed) Fatal(ctx, "can'nt open text");
  if (atEnd && ctx.stmt.CurrentSub != nullptr) Fatal(ctx, "unexpected end of file");
  char result = src.LookAhead;
  if (atEnd) {
    src.LookAhead = EndOfInput;
    src.Finish();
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
  while (src.LookAhead != stop && src.LookAhead != EndOfInput) {
    if (src.readPos >= src.text.size() && !src.ReadOn()) return;  // NextChar reports a failed read
    const uint8_t* begin = src.text.data() + src.readPos;
    const uint8_t* end = src.text.data() + src.text.size();
    auto* at = static_cast<const uint8_t*>(std::memchr(begin, stop, static_cast<std::size_t>(end - begin)));
    // Each character from begin to the stop (or to the end of the piece)
    // becomes the look-ahead once; an end of input on the way is left to NextChar.
    const uint8_t* last = at ? at : end - 1;
    if (std::memchr(begin, EndOfInput, static_cast<std::size_t>(last - begin + 1))) return;
    const uint8_t* lastLineFeed = nullptr;
    uint16_t line = src.Line;
    for (const uint8_t* p = begin;
         (p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(last + 1 - p)))); ++p) {
      line = static_cast<uint16_t>(line + 1);
      lastLineFeed = p;
    }
    src.Line = line;
    src.Column = lastLineFeed ? static_cast<uint16_t>(last - lastLineFeed + 1)
                              : static_cast<uint16_t>(src.Column + (last - begin + 1));
    src.LookAhead = static_cast<char>(*last);
    src.readPos = static_cast<std::size_t>(last - src.text.data()) + 1;
  }
}

char CaseFold(const Context& ctx, char c) {
  if (ctx.options.C && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

void UngetToken(Context& ctx) { ctx.CurrentSource->UngetPending = true; }

}  // namespace q7
