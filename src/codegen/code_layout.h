#pragma once
#include <cstdint>

namespace q7 {

// The program buffer runs from the .COM load address up to the last offset
// of the segment; an inline body is collected from address 0.
inline constexpr uint16_t kCodeBase = 0x100;
inline constexpr uint16_t kCodeLimit = 0xFFFF;
inline constexpr uint16_t kInlineScratchLimit = 1024;

// A displacement or immediate that the one-byte forms take: the generated
// code keeps to -127..127 (never -128) wherever it chooses between a byte
// and a word.
inline constexpr int kSignedByteReach = 127;
constexpr bool FitsSignedByte(int value) { return value >= -kSignedByteReach && value <= kSignedByteReach; }

}  // namespace q7
