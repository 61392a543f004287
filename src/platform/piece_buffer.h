#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace q7::platform {

// The bytes of the piece of a file read last. Unlike a vector it does not
// clear its bytes when it grows: a read fills them at once, and clearing a
// long source first would touch every page of it twice.
class PieceBuffer {
 public:
  // Room for n bytes whose values are not yet set; what the buffer held is
  // dropped.
  uint8_t* Prepare(std::size_t n) {
    if (n > capacity_) {
      // new without () leaves the bytes unset, as make_unique_for_overwrite
      // would, which not every standard library has yet.
      bytes_.reset(new uint8_t[n]);
      capacity_ = n;
    }
    size_ = n;
    return bytes_.get();
  }
  // Keeps the first n bytes (n at most the size).
  void Shrink(std::size_t n) { size_ = n < size_ ? n : size_; }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* data() const { return bytes_.get(); }
  uint8_t operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace q7::platform
