#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap_string.h"

namespace q7 {

struct Context;
class CodeBuffer;

// A string literal whose address is not yet known.
struct StringFixup {
  uint16_t Address;  // just past the placeholder word
  uint16_t Base;     // 0: the word gets the string's address; else its distance from Base
  std::unique_ptr<HeapString> Text;
};

// Records a placeholder; the list is kept oldest first.
void AddStringFixup(Context& ctx, uint16_t address, std::string_view text, uint16_t base = 0);
// Places the pending strings at Here of Code, newest first, and patches them.
void FlushStrings(Context& ctx);

}  // namespace q7
