/*
 * Collects a section's bytes in a growing vector, lowest byte first whatever the host's byte
 * order. A length not yet known is appended as a zero U32 and filled in with Patch32 once Size()
 * tells it.
 */
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace q7c::debug {

// Little-endian numbers, LEB128 and strings appended to a section's bytes.
class ByteOutput {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
  void Uleb(uint32_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      // The top bit says that more bytes follow: 300 becomes AC 02, and zero still gives one byte,
      // 00.
      U8(v != 0 ? (b | 0x80) : b);
    } while (v != 0);
  }
  void Sleb(int32_t v) {
    for (;;) {
      uint8_t b = v & 0x7F;
      v >>= 7;  // arithmetic: keeps the sign
      // Ends when the rest is pure sign and bit 6 of this byte agrees with it: 64 needs C0 00,
      // since 40 alone would read back as -64.
      const bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
      U8(done ? b : (b | 0x80));
      if (done) return;
    }
  }
  void String(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    U8(0);
  }
  void Bytes(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void PadTo(size_t alignment, uint8_t fill = 0) {
    while (bytes_.size() % alignment != 0) U8(fill);
  }
  // Writes a 32-bit value over bytes already appended.
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace q7c::debug
