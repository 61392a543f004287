#pragma once
#include <cstdint>

// Where things live in the emulated machine's first megabyte.
namespace dosrun {

inline constexpr uint32_t kMemorySize = 0x100000;

// The interrupt vector table at 0000:0000, one far pointer per vector.
inline constexpr uint32_t kVectorTable = 0x0000;
inline constexpr int kVectorCount = 256;

// BIOS data area; programs read the tick count at 0040:006C directly.
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kTickCountOffset = 0x006C;

// The default handler of vector n is a single IRET at F000:n. Arriving
// there, by an INT or by a program chaining to the old vector, is what
// hands the interrupt to the runner's DOS and BIOS services.
inline constexpr uint16_t kStubSegment = 0xF000;
inline constexpr uint32_t kStubBase = uint32_t{kStubSegment} << 4;

// The program's environment block, then its PSP and image.
inline constexpr uint16_t kEnvironmentSegment = 0x07F0;
inline constexpr uint16_t kProgramSegment = 0x0800;
inline constexpr uint16_t kMemoryTopSegment = 0xA000;

// The program segment prefix fills the segment below the image.
inline constexpr uint16_t kPspSize = 0x0100;
inline constexpr uint16_t kComLoadOffset = kPspSize;
inline constexpr uint16_t kInitialStackPointer = 0xFFFE;
// The image must leave room for the word on top of the stack.
inline constexpr uint32_t kMaxComImageSize = kInitialStackPointer - kComLoadOffset;

inline constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} << 4) + offset;
}

}  // namespace dosrun
