#pragma once
#include <cstddef>
#include <string>

namespace q7 {

// Texts of the compiler (names, strings, messages) are length-prefixed
// strings of at most 255 characters.
inline constexpr std::size_t kMaxStringLength = 255;

inline std::string Capped(std::string text) {
  if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
  return text;
}

}  // namespace q7
