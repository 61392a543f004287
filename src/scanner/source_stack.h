#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

struct Context;

inline constexpr char EndOfInput = 0x1A;

// Where the current token of a file begins: offsets into its text, 1-based line.
struct TokenStart {
  std::size_t Offset = 0;
  std::size_t LineStart = 0;
  uint32_t Line = 1;
};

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
  // Exact positions beside the classic Line and Column, which run one
  // character ahead: the look-ahead's offset, the start and number of its line.
  std::size_t lookAheadPos = 0;
  std::size_t lineStartPos = 0;
  uint32_t lookAheadLine = 1;
  TokenStart tokenStart;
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
char CaseFold(const Context& ctx, char c);
void UngetToken(Context& ctx);

}  // namespace q7
