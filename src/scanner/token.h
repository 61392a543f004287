#pragma once
#include <cstdint>
#include <string>

namespace q7 {

enum TokenClass : uint8_t {
  tkNone = 0,
  tkDelimiter = 1,
  tkIdent = 2,
  tkNumber = 3,
  tkKeyword = 4,
  tkString = 6,
  tkEnd = 10,
};

inline constexpr std::size_t kMaxStringLength = 255;

struct Token {
  TokenClass Class = tkNone;
  std::string Text;  // at most 255 characters
  uint8_t KeywordIndex = 0;
  uint16_t Number = 0;
};

// Appends one character unless the text is already at its 255-character limit.
inline void AppendCapped(std::string& text, char c) {
  if (text.size() < kMaxStringLength) text.push_back(c);
}
// True when the text is exactly the one character c.
inline bool IsSingle(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }
inline std::string Capped(std::string text) {
  if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
  return text;
}

}  // namespace q7
