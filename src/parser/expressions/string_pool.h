#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/heap_string.h"

namespace q7 {

struct Context;
class CodeBuffer;

// A string literal whose address is not yet known.
struct StringFixup {
  uint16_t Address;  // just past the placeholder word
  std::unique_ptr<HeapString> Text;
};

// Records a placeholder; the list is kept oldest first.
void AddStringFixup(Context& ctx, uint16_t address, const std::string& text);
// Places the pending strings at Here of Code, newest first, and patches them.
void FlushStrings(Context& ctx);

}  // namespace q7
