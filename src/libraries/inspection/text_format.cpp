#include "libraries/inspection/text_format.h"

#include <cstdio>

namespace q7lib {
namespace {

// The Unicode letter of a code page 866 Cyrillic byte, 0 for any other.
char32_t Cyrillic866(unsigned char c) {
  if (c >= 0x80 && c <= 0xAF) return U'\u0410' + (c - 0x80);  // А..Я, а..п
  if (c >= 0xE0 && c <= 0xEF) return U'\u0440' + (c - 0xE0);  // р..я
  if (c == 0xF0) return U'\u0401';                            // Ё
  if (c == 0xF1) return U'\u0451';                            // ё
  return 0;
}

void AppendUtf8(std::string& out, char32_t letter) {
  // Every letter above lies in U+0400..U+07FF: two bytes.
  out += static_cast<char>(0xC0 | (letter >> 6));
  out += static_cast<char>(0x80 | (letter & 0x3F));
}

}  // namespace

std::string HexWord(std::size_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%04zXh", value);
  return text;
}

std::string HexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFFu);
  return text;
}

std::string DisplayName(std::string_view raw) {
  std::string out;
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else if (char32_t letter = Cyrillic866(c)) {
      AppendUtf8(out, letter);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    }
  }
  return out;
}

}  // namespace q7lib
