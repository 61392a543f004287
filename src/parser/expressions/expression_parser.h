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
  bool First = false;     // nothing stood before it at its level of parentheses
};

struct ArgumentCount;

// An open parenthesis: the entry depth when it opened and what stands in
// it; for a call of a subroutine whose arguments are known, that call and
// the arguments counted so far.
struct ParenLevel {
  std::size_t Depth = 0;
  bool Used = false;  // something stands here since it opened or since its last comma
  const ArgumentCount* Call = nullptr;
  std::string ForwardCall;    // or the name of a call before its definition
  std::size_t CallStart = 0;  // the file offset of the called name
  uint16_t Arguments = 0;     // those ended by a comma
};

// The operator-precedence parser's two stacks.
struct ExprParser {
  std::vector<ExprEntry> Entries;
  std::vector<ParenLevel> ParenMarks;  // the open parentheses, innermost last
  bool BaseUsed = false;     // something stands outside the parentheses since the start or a comma
  bool AndOrWarned = false;  // the statement's mix of and and or is told once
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
