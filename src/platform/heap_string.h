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
  // Takes another text, counted anew.
  void Assign(std::string text) {
    text_ = std::move(text);
    held_.Resize(text_.size() + 1);
  }
  // Holds no text and counts nothing until the next Assign.
  void Release() {
    text_.clear();
    held_.Resize(0);
  }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  // Names are short and mostly differ early: a plain loop beats a call.
  bool operator==(std::string_view other) const {
    if (text_.size() != other.size()) return false;
    for (std::size_t i = 0; i < other.size(); ++i) {
      if (text_[i] != other[i]) return false;
    }
    return true;
  }

 private:
  std::string text_;
  HeldBytes held_;
};

}  // namespace q7
