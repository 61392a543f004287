#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

struct Context;

inline constexpr char EndOfInput = 0x1A;

// One open source file; the stack is the chain through Previous.
struct SourceFile {
  std::string Name;  // as passed to OpenSource
  char LookAhead = EndOfInput;
  uint16_t Line = 1;
  uint16_t Column = 0;
  bool UngetPending = false;
  uint16_t DirectiveDepth = 0;  // directive lists open inside one another (never across files)
  std::vector<uint8_t> text;  // the whole file
  std::size_t readPos = 0;    // next byte after LookAhead
  std::unique_ptr<SourceFile> Previous;
  std::unique_ptr<HeldBytes> held;

  // Nothing left after LookAhead: physical end, or a 1Ah byte next.
  bool AtEnd() const { return readPos >= text.size() || text[readPos] == 0x1A; }
};

// Opens and pushes the file; "can'nt open text" at the includer's position
// (none for the main file) when it cannot be opened.
void OpenSource(Context& ctx, const std::string& name);
// Pops the top file; "file not open" on an empty stack.
void CloseSource(Context& ctx);
// Consumes and returns the look-ahead character.
char NextChar(Context& ctx);
// Moves the look-ahead on to the next stop character of the file, counting
// lines and columns as NextChar does, when it comes before any end of input
// and is not the file's last character; otherwise changes nothing.
void SkipAheadTo(Context& ctx, char stop);
char CaseFold(const Context& ctx, char c);
void UngetToken(Context& ctx);

}  // namespace q7
