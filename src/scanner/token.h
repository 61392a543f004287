#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/short_string.h"
#include "scanner/keyword_list.h"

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

// A token's text, at most kMaxStringLength characters, held in place: every
// token of a source is read into it, and filling it neither allocates nor
// calls out for a character or a short word. What goes past the limit is
// dropped.
class TokenText {
 public:
  TokenText() = default;
  TokenText& operator=(std::string_view text) {
    clear();
    append(text);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return chars_.data(); }
  char operator[](std::size_t i) const { return chars_[i]; }
  operator std::string_view() const { return {chars_.data(), size_}; }
  std::string str() const { return std::string(chars_.data(), size_); }

  void clear() { size_ = 0; }
  void push_back(char c) {
    if (size_ < kMaxStringLength) chars_[size_++] = c;
  }
  void append(std::string_view more) {
    const std::size_t taken = std::min(more.size(), kMaxStringLength - size_);
    std::copy_n(more.data(), taken, chars_.data() + size_);
    size_ += taken;
  }

  friend bool operator==(const TokenText& a, std::string_view b) { return std::string_view(a) == b; }

 private:
  std::size_t size_ = 0;
  std::array<char, kMaxStringLength> chars_;
};

struct Token {
  TokenClass Class = tkNone;
  TokenText Text;
  Keyword KeywordIndex = kwNone;
  uint16_t Number = 0;
};

// True when the text is exactly the one character c.
inline bool IsSingle(std::string_view text, char c) { return text.size() == 1 && text[0] == c; }

}  // namespace q7
