#pragma once
#include <cstdint>
#include <string>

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

struct Token {
  TokenClass Class = tkNone;
  std::string Text;  // at most 255 characters
  Keyword KeywordIndex = kwNone;
  uint16_t Number = 0;
};

// True when the text is exactly the one character c.
inline bool IsSingle(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

}  // namespace q7
