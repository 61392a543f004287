#pragma once
#include <cstdint>
#include <optional>

#include "driver/q7c/debug_elf/debug_program.h"

namespace q7c::debug {

// Where a subroutine's entry and exit code put its return address and its
// frame, read from the bytes the compiler placed (routine_frame.h and the
// subroutine entry): the return address is popped from the value stack
// into the frame's slot, below the parameters, and BP moves down by the
// frame's size; the exit moves BP back and jumps through the slot.
struct FrameShape {
  enum class Kind { Dynamic, Static, Unknown };
  Kind kind = Kind::Unknown;
  uint16_t popAt = 0;       // pop of the return address (after a VECT jump)
  uint16_t poppedAt = 0;    // after it: the address is in its slot
  uint16_t framedAt = 0;    // dynamic: after sub bp, n
  uint16_t frameSize = 0;   // n
  uint16_t staticSlot = 0;  // static: the slot's address
  uint16_t bodyAt = 0;      // after the parameters are stored
  std::optional<uint16_t> exitJumpAt;  // dynamic: the jump out, BP given back already
};

FrameShape ShapeOf(const DebugProgram& program, uint16_t low, uint16_t high);

}  // namespace q7c::debug
