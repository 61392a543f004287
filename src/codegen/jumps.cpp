// Jump encodings: short when the target is near enough, otherwise the near
// form of the 80386 (0F 8x rel16) or of the 8086 (an inverted short jump
// over E9 rel16), chosen by option $3.
#include <array>
#include <stdexcept>

#include "codegen/code_buffer.h"
#include "diagnostics/report.h"

namespace q7 {
namespace {

// Indexed by condition code.
constexpr std::array<uint8_t, kConditionCount> ShortJumpOps = {0xEB, 0x74, 0x7C, 0x75, 0x7F, 0x7D, 0x7E};
constexpr std::array<uint8_t, kConditionCount> NearJumpOps = {0xE9, 0x84, 0x8C, 0x85, 0x8F, 0x8D, 0x8E};

// The inverted short jump of the 8086 form hops over the E9 d16 after it.
constexpr uint8_t kNearJumpLength = 3;
// Placeholder displacements of a forward jump. Under $3 the placeholder
// stays behind a shortened conditional jump and runs as two nops.
constexpr uint16_t kPlaceholder386 = 0x9090;
constexpr uint16_t kPlaceholder8086 = 0x0000;

Condition Checked(Condition condition) {
  if (condition >= kConditionCount) throw std::out_of_range("condition code outside 0..6");
  return condition;
}

// The reach test: |d| <= 127 with d measured from the byte after the
// opcode, so rel8 displacements from -128 to +126 are used.
bool WithinShortReach(int16_t distance) { return FitsSignedByte(distance); }

}  // namespace

Condition InvertCondition(Condition condition) {
  switch (condition) {
    case ccEqual: return ccNotEqual;
    case ccNotEqual: return ccEqual;
    case ccLess: return ccGreaterEqual;
    case ccGreaterEqual: return ccLess;
    case ccGreater: return ccLessEqual;
    case ccLessEqual: return ccGreater;
    default: return condition;
  }
}

Condition NearJumpIndex(const Reporter& report, uint8_t op) {
  for (uint8_t code = 0; code < kConditionCount; ++code) {
    if (NearJumpOps[code] == op) return static_cast<Condition>(code);
  }
  Fatal(report, "unknown jump type");
}

void CodeBuffer::EmitJumpTo(Condition condition, uint16_t target) {
  Checked(condition);
  uint16_t start = current_;
  if (WithinShortReach(static_cast<int16_t>(target - start - 1))) {
    EmitByte(ShortJumpOps[condition]);
    EmitByte(static_cast<uint8_t>(target - (start + 2)));
    return;
  }
  if (options_.Option3) {
    EmitJumpPrefix(condition);
    EmitByte(NearJumpOps[condition]);
  } else {
    if (condition != ccAlways) {
      EmitByte(ShortJumpOps[InvertCondition(condition)]);
      EmitByte(kNearJumpLength);
    }
    EmitByte(op::NearJump);
  }
  EmitWord(static_cast<uint16_t>(target - (current_ + 2)));
}

void CodeBuffer::EmitTestJumpTo(Condition condition, uint16_t target) {
  EmitHex(seq::TestAL);
  EmitPopAX();
  EmitJumpTo(condition, target);
}

uint16_t CodeBuffer::EmitForwardJump(Condition condition) {
  Checked(condition);
  if (options_.Option3) {
    EmitJumpPrefix(condition);
    EmitByte(NearJumpOps[condition]);
    EmitWord(kPlaceholder386);
  } else {
    if (condition != ccAlways) {
      EmitByte(ShortJumpOps[InvertCondition(condition)]);
      EmitByte(kNearJumpLength);
    }
    EmitByte(op::NearJump);
    EmitWord(kPlaceholder8086);
  }
  return current_;
}

uint16_t CodeBuffer::EmitTestForwardJump(Condition condition) {
  EmitHex(seq::TestAL);
  EmitPopAX();
  return EmitForwardJump(condition);
}

void CodeBuffer::ResolveJump(uint16_t patchPosition) {
  const uint16_t p = patchPosition;
  // Every forward jump ends in an opcode and a 16-bit displacement.
  if (p < base_ + kNearJumpLength || p > current_) Fatal(report_, "unknown jump type");
  const uint16_t here = current_;
  // The landing point is a jump target: a push or pop just before it must
  // not merge with what follows, or the jump would land inside that code.
  lastLabel_ = here;
  if (!options_.Option3 || !WithinShortReach(static_cast<int16_t>(here - p + 2))) {
    PatchRel16(p, here);
    return;
  }
  // Rewrite into the short form without moving code; the bytes left over
  // behind it are skipped or run as nops.
  Condition condition = NearJumpIndex(report_, ByteAt(static_cast<uint16_t>(p - 3)));
  if (condition == ccAlways) {
    PatchByte(static_cast<uint16_t>(p - 3), op::ShortJump);
    PatchByte(static_cast<uint16_t>(p - 2), static_cast<uint8_t>(here - p + 1));
    return;
  }
  if (p - 4 < base_) Fatal(report_, "unknown jump type");
  PatchByte(static_cast<uint16_t>(p - 4), ShortJumpOps[condition]);
  PatchByte(static_cast<uint16_t>(p - 3), static_cast<uint8_t>(here - p + 2));
}

}  // namespace q7
