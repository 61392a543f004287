#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/source_stack.h"
#include "scanner/token.h"

namespace q7 {

struct Context;
struct Symbol;

// What an identifier's name was found to be, and when it was looked up: the
// answer holds while the symbol tables stay as they were.
struct NameLookup {
  static constexpr uint64_t kNever = UINT64_MAX;
  uint64_t Generation = kNever;
  Symbol* Local = nullptr;   // a parameter of the subroutine being compiled
  Symbol* Global = nullptr;  // else the global the source sees, if any
};

// A pending operand or subroutine reference.
struct ExprEntry {
  TokenClass Class = tkNone;
  bool AddressFlag = false;
  uint32_t TextStart = 0;  // its text in the parser's texts
  uint32_t TextSize = 0;
  uint16_t Number = 0;  // a number's value as the scanner read it
  std::size_t Start = 0;  // the file offset of its token, for reports
  NameLookup Name;        // an identifier's, once looked up
};

// The operator-precedence parser's two stacks.
struct ExprParser {
  std::vector<ExprEntry> Entries;
  std::vector<std::size_t> ParenMarks;  // saved entry depths
  // The texts of the entries of the expression, one after another: kept
  // here rather than in each entry, so an entry does not allocate.
  std::string Texts;

  std::string_view TextOf(const ExprEntry& entry) const {
    return std::string_view(Texts.data() + entry.TextStart, entry.TextSize);
  }
};

// Compiles one expression statement; the current token is its first token.
void CompileExpression(Context& ctx);

}  // namespace q7
