#pragma once
#include <cstdint>
#include <string>

namespace q7 {

struct Scanner;

// Reads one directive of a "{$...}" list; letter is the unconsumed look-ahead.
void ReadDirective(Scanner& scan, char letter);
// Applies "+" (on), "-" (off) or "*" (inverts) to a boolean option;
// "illegal directive toggle" for any other character.
void SetToggle(Scanner& scan, bool& option, char toggle);
// The value of a directive's decimal number text; "illegal number format"
// for text that is not a decimal number of 16 bits.
uint16_t DirectiveNumber(Scanner& scan, const std::string& text);

}  // namespace q7
