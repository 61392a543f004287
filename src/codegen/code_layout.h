#pragma once
#include <cstdint>

namespace q7 {

// The program buffer runs from the .COM load address up to the last offset
// of the segment; an inline body is collected from address 0.
inline constexpr uint16_t kCodeBase = 0x100;
inline constexpr uint16_t kCodeLimit = 0xFFFF;
inline constexpr uint16_t kInlineScratchLimit = 1024;

}  // namespace q7
