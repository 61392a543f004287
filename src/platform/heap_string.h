#pragma once
#include <string>
#include <string_view>

#include "platform/heap_meter.h"

namespace q7 {

// An owned string counted on the heap meter as its length plus one byte,
// the size of a length-prefixed string.
class HeapString {
 public:
  HeapString(HeapMeter& meter, std::string text) : text_(std::move(text)), held_(meter, text_.size() + 1) {}
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  // Names mostly differ in their first character: look at it before the rest.
  bool operator==(std::string_view other) const {
    return text_.size() == other.size() && (other.empty() || (text_[0] == other[0] && text_ == other));
  }

 private:
  std::string text_;
  HeldBytes held_;
};

}  // namespace q7
