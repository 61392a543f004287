/*
 * Builds at compile time the table that gives each byte value its character class. Marks overwrite
 * one another, so their order matters.
 */
#include "scanner/scanner.h"

namespace q7 {
namespace {

constexpr void Mark(std::array<CharClass, 256>& table, unsigned first, unsigned last, CharClass cls) {
  // The counter is wider than a byte, so a range that ends at 0xFF stops instead of wrapping to 0.
  for (unsigned c = first; c <= last; ++c) table[c] = cls;
}

constexpr std::array<CharClass, 256> BuildCharClasses() {
  std::array<CharClass, 256> table{};
  Mark(table, 0x00, 0x20, ccBlank);
  // Follows the control range so that ccEnd wins should the character lie in it.
  Mark(table, static_cast<uint8_t>(EndOfInput), static_cast<uint8_t>(EndOfInput), ccEnd);
  Mark(table, 0x7F, 0x7F, ccBlank);
  Mark(table, '0', '9', ccDigit);
  Mark(table, 'A', 'Z', ccLetter);
  Mark(table, 'a', 'z', ccLetter);
  Mark(table, '_', '_', ccLetter);
  Mark(table, 0x80, 0xAF, ccLetter);  // Cyrillic letters of code page 866
  Mark(table, 0xB0, 0xDF, ccInvalid);  // box drawing
  // The remaining lower-case Cyrillic letters, then the pair for Yo at 0xF0 and 0xF1.
  Mark(table, 0xE0, 0xF1, ccLetter);
  Mark(table, 0xF2, 0xFF, ccInvalid);
  for (unsigned char c : {';', ',', '(', ')', '[', ']'}) table[c] = ccDelimiter;
  table['\''] = ccQuote;
  table['{'] = ccBrace;
  table['}'] = ccBrace;
  for (unsigned char c : {'!', '"', '#', '$', '%', '&', '*', '+', '-', '.', '/', ':', '<', '=', '>', '?', '@', '\\',
                          '^', '`', '|', '~'}) {
    table[c] = ccSymbol;
  }
  return table;
}

constexpr std::array<CharClass, 256> kCharClasses = BuildCharClasses();

// The table starts out as ccEnd: only the end-of-input character may keep it.
constexpr bool EveryCharacterClassified() {
  for (unsigned c = 0; c < 256; ++c) {
    // Fails for a byte left unmarked and also for an end character that a later mark took over.
    if ((kCharClasses[c] == ccEnd) != (c == static_cast<uint8_t>(EndOfInput))) return false;
  }
  return true;
}
static_assert(EveryCharacterClassified());

}  // namespace

const std::array<CharClass, 256>& CharClasses() { return kCharClasses; }

}  // namespace q7
