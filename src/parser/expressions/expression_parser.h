#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/source_stack.h"
#include "scanner/token.h"

namespace q7 {

struct Context;

// A pending operand or subroutine reference.
struct ExprEntry {
  TokenClass Class;
  bool AddressFlag;
  std::string Text;
  uint16_t Number = 0;  // a number's value as the scanner read it
  std::size_t Start = 0;  // the file offset of its token, for reports
};

// The operator-precedence parser's two stacks.
struct ExprParser {
  std::vector<ExprEntry> Entries;
  std::vector<std::size_t> ParenMarks;  // saved entry depths
};

// Compiles one expression statement; the current token is its first token.
void CompileExpression(Context& ctx);

}  // namespace q7
