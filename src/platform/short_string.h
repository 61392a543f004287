#pragma once
#include <cstddef>
#include <string>

namespace q7 {

// Texts of the compiler (names, strings, messages) are length-prefixed
// strings of at most 255 characters.
inline constexpr std::size_t kMaxStringLength = 255;

// Appends one character unless the text is already at its limit.
inline void AppendCapped(std::string& text, char c) {
  if (text.size() < kMaxStringLength) text.push_back(c);
}
inline std::string Capped(std::string text) {
  if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
  return text;
}

}  // namespace q7
