#pragma once

// The one list of keywords: index, lower-case and upper-case spelling, and
// the name of the statement handler. It yields the index constants below,
// both keyword tables (keywords.cpp) and the handler table (statements).
#define Q7_KEYWORDS(X)                           \
  X(1, "asm", "ASM", Asm)                        \
  X(2, "case", "CASE", Case)                     \
  X(3, "const", "CONST", Const)                  \
  X(4, "continue", "CONTINUE", Continue)         \
  X(5, "cycle", "CYCLE", Cycle)                  \
  X(6, "do", "DO", Do)                           \
  X(7, "else", "ELSE", Else)                     \
  X(8, "elsif", "ELSIF", Elsif)                  \
  X(9, "elsifn", "ELSIFN", Elsifn)               \
  X(10, "end", "END", End)                       \
  X(11, "exit", "EXIT", Exit)                    \
  X(12, "fi", "FI", Fi)                          \
  X(13, "for", "FOR", For)                       \
  X(14, "if", "IF", If)                          \
  X(15, "ifn", "IFN", Ifn)                       \
  X(16, "in", "IN", In)                          \
  X(17, "inline", "INLINE", Inline)              \
  X(18, "leave", "LEAVE", Leave)                 \
  X(19, "library", "LIBRARY", Library)           \
  X(20, "loop", "LOOP", Loop)                    \
  X(21, "module", "MODULE", Module)              \
  X(22, "new", "NEW", New)                       \
  X(23, "next", "NEXT", Next)                    \
  X(24, "of", "OF", Of)                          \
  X(25, "recur", "RECUR", Recur)                 \
  X(26, "repeat", "REPEAT", Repeat)              \
  X(27, "ret", "RET", Ret)                       \
  X(28, "sub", "SUB", Sub)                       \
  X(29, "then", "THEN", Then)                    \
  X(30, "type", "TYPE", Type)                    \
  X(31, "until", "UNTIL", Until)                 \
  X(32, "use", "USE", Use)                       \
  X(33, "var", "VAR", Var)                       \
  X(34, "vect", "VECT", Vect)                    \
  X(35, "wend", "WEND", Wend)                    \
  X(36, "while", "WHILE", While)

namespace q7 {

// Keyword indexes; also the kinds of block frames and of some symbols.
enum Keyword : unsigned char {
  kwNone = 0,  // the empty first slot: no keyword, and no open construct
#define Q7_KEYWORD_ENUM(index, lower, upper, name) kw##name = index,
  Q7_KEYWORDS(Q7_KEYWORD_ENUM)
#undef Q7_KEYWORD_ENUM
};

#define Q7_KEYWORD_ONE(index, lower, upper, name) +1
inline constexpr int kKeywordCount = 0 Q7_KEYWORDS(Q7_KEYWORD_ONE);
#undef Q7_KEYWORD_ONE
inline constexpr int kKeywordTableSize = kKeywordCount + 2;  // the first and the last entry are empty

// The indexes run 1, 2, 3, ... in list order: they index the tables.
constexpr bool KeywordsNumberedInOrder() {
  int expected = 1;
#define Q7_KEYWORD_IN_ORDER(index, lower, upper, name) \
  if (index != expected++) return false;
  Q7_KEYWORDS(Q7_KEYWORD_IN_ORDER)
#undef Q7_KEYWORD_IN_ORDER
  return true;
}
static_assert(KeywordsNumberedInOrder());

}  // namespace q7
