#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

struct Context;
class CodeBuffer;

// A string literal whose address is not yet known.
struct StringFixup {
  uint16_t Address;  // just past the placeholder word
  uint16_t Base;     // 0: the word gets the string's address; else its distance from Base
  uint32_t TextStart = 0;  // its text in the list's texts
  uint32_t TextSize = 0;
};

// The string literals waiting to be placed, oldest first. Their texts are
// kept one after another rather than each on its own, and counted on the
// heap meter as length-prefixed strings: each its length plus one byte.
class PendingStringList {
 public:
  explicit PendingStringList(HeapMeter& heap) : held_(heap, 0) {}
  PendingStringList(const PendingStringList&) = delete;
  PendingStringList& operator=(const PendingStringList&) = delete;

  void Add(uint16_t address, uint16_t base, std::string_view text);
  void clear();
  bool empty() const { return fixups_.empty(); }
  std::size_t size() const { return fixups_.size(); }
  const StringFixup& operator[](std::size_t i) const { return fixups_[i]; }
  std::string_view TextOf(const StringFixup& fixup) const {
    return std::string_view(texts_).substr(fixup.TextStart, fixup.TextSize);
  }

 private:
  std::vector<StringFixup> fixups_;
  std::string texts_;
  std::size_t heldBytes_ = 0;
  HeldBytes held_;
};

// Records a placeholder; the list is kept oldest first.
void AddStringFixup(Context& ctx, uint16_t address, std::string_view text, uint16_t base = 0);
// Places the pending strings at Here of Code, newest first, and patches them.
void FlushStrings(Context& ctx);

}  // namespace q7
