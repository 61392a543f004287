#pragma once
#include <array>
#include <cstdint>

namespace q7 {

struct Context;

enum CharClass : uint8_t {
  ccEnd = 0,
  ccLetter = 1,
  ccBlank = 2,
  ccDigit = 3,
  ccDelimiter = 4,
  ccQuote = 5,
  ccBrace = 6,
  ccSymbol = 7,
  ccInvalid = 8,
};

// The fixed character-class table.
const std::array<CharClass, 256>& CharClasses();
inline CharClass ClassOf(char c) { return CharClasses()[static_cast<uint8_t>(c)]; }

// Reads the next token into ctx.token (comments and directives skipped).
void NextToken(Context& ctx);

// 0..15 for "0".."9", "A".."F"; "illegal number" otherwise.
uint8_t DigitValue(Context& ctx, char upper);

}  // namespace q7
