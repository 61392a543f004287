#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "codegen/byte_sequences.h"

// The frame of a subroutine. A library routine carries no entry or exit code
// of its own: a program that calls it gets a copy wrapped in the frame of a
// dynamic subroutine, whose bytes are built here; the compiler places them
// and q7lib shows them. Header only.
namespace q7::routine_frame {

// A subroutine's frame holds its parameters and, below them, the slot of
// its return address.
inline constexpr uint16_t kReturnSlotBytes = 2;
constexpr uint16_t FrameSize(uint16_t paramBytes) { return static_cast<uint16_t>(paramBytes + kReturnSlotBytes); }

inline void AppendHex(std::vector<uint8_t>& bytes, std::string_view hexDigits) {
  for (std::size_t i = 0; i + 1 < hexDigits.size(); i += 2) bytes.push_back(seq::HexPairValue(hexDigits, i));
}

inline void AppendWord(std::vector<uint8_t>& bytes, uint16_t w) {
  bytes.push_back(static_cast<uint8_t>(w & 0xFF));
  bytes.push_back(static_cast<uint8_t>(w >> 8));
}

// pop word [bp-2]; sub bp, n for a frame of n bytes (FrameSize).
inline std::vector<uint8_t> Entry(uint16_t n) {
  std::vector<uint8_t> bytes;
  AppendHex(bytes, seq::PopReturnAddress);
  if (FitsSignedByte(n)) {
    AppendHex(bytes, seq::SubBpImm8);
    bytes.push_back(static_cast<uint8_t>(n));
  } else {
    AppendHex(bytes, seq::SubBpImm16);
    AppendWord(bytes, n);
  }
  return bytes;
}

// add bp, n; jmp word [bp-2]. A byte immediate is sign-extended, so the
// long form subtracts -n, as the subroutine exit does.
inline std::vector<uint8_t> Exit(uint16_t n) {
  std::vector<uint8_t> bytes;
  if (FitsSignedByte(n)) {
    AppendHex(bytes, seq::AddBpImm8);
    bytes.push_back(static_cast<uint8_t>(n));
  } else {
    AppendHex(bytes, seq::SubBpImm16);
    AppendWord(bytes, static_cast<uint16_t>(-n));
  }
  AppendHex(bytes, seq::JumpThroughReturnSlot);
  return bytes;
}

}  // namespace q7::routine_frame
