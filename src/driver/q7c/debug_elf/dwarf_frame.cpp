// .debug_frame: how to find a caller's registers from inside a subroutine.
// Q7 code keeps two stacks: the value stack (SP), on which a call pushes
// its 16-bit return address, and the return stack of frames (BP). The
// canonical frame address is the caller's BP, which stays the same from a
// subroutine's first byte to its last: the frame at a level is known by it.
#include <algorithm>

#include "driver/q7c/debug_elf/byte_output.h"
#include "driver/q7c/debug_elf/dwarf_sections.h"
#include "driver/q7c/debug_elf/frame_shape.h"

namespace q7c::debug {
namespace {

// Call frame instructions and expression operators.
constexpr uint8_t kAdvanceLoc1 = 0x02, kAdvanceLoc2 = 0x03, kDefCfa = 0x0c, kDefCfaOffset = 0x0e,
                  kUndefined = 0x07, kSameValue = 0x08, kValOffset = 0x14, kValExpression = 0x16;
constexpr uint8_t kOpLit2 = 0x32, kOpMinus = 0x1c, kOpDerefSize = 0x94, kOpConst2u = 0x0a,
                  kOpBregEsp = 0x70 + kRegEsp;

class FdeWriter {
 public:
  FdeWriter(ByteOutput& out, uint16_t low) : out_(out), at_(low) {}
  void AdvanceTo(uint16_t address) {
    if (address <= at_) return;
    uint32_t delta = address - at_;
    if (delta < 0x40) {
      out_.U8(0x40 | delta);
    } else if (delta <= 0xFF) {
      out_.U8(kAdvanceLoc1), out_.U8(delta);
    } else {
      out_.U8(kAdvanceLoc2), out_.U16(delta);
    }
    at_ = address;
  }
  void Cfa(uint8_t reg, uint32_t offset) { out_.U8(kDefCfa), out_.Uleb(reg), out_.Uleb(offset); }
  void CfaOffset(uint32_t offset) { out_.U8(kDefCfaOffset), out_.Uleb(offset); }
  void Undefined(uint8_t reg) { out_.U8(kUndefined), out_.Uleb(reg); }
  void Same(uint8_t reg) { out_.U8(kSameValue), out_.Uleb(reg); }
  void IsCfa(uint8_t reg) { out_.U8(kValOffset), out_.Uleb(reg), out_.Uleb(0); }
  void Value(uint8_t reg, std::vector<uint8_t> expression) {
    out_.U8(kValExpression), out_.Uleb(reg), out_.Uleb(static_cast<uint32_t>(expression.size()));
    out_.Bytes(expression);
  }
  // The return address: the word on top of the value stack (before the pop).
  void ReturnOnValueStack(bool outermost) {
    if (outermost) return Undefined(kRegEip);
    Value(kRegEip, {kOpBregEsp, 0, kOpDerefSize, 2});
    Value(kRegEsp, {kOpBregEsp, 2});
  }
  // The word in the slot just below the caller's BP (the CFA is pushed first).
  void ReturnInDynamicSlot(bool outermost) {
    if (outermost) Undefined(kRegEip);
    else Value(kRegEip, {kOpLit2, kOpMinus, kOpDerefSize, 2});
    Same(kRegEsp);
  }
  void ReturnInStaticSlot(uint16_t slot, bool outermost) {
    if (outermost) Undefined(kRegEip);
    else Value(kRegEip, {kOpConst2u, static_cast<uint8_t>(slot), static_cast<uint8_t>(slot >> 8), kOpDerefSize, 2});
    Same(kRegEsp);
  }

 private:
  ByteOutput& out_;
  uint16_t at_;
};

void WriteFde(ByteOutput& out, uint16_t low, uint16_t high, const FrameShape& shape, bool outermost) {
  const size_t start = out.Size();
  out.U32(0);  // length, patched
  out.U32(0);  // the CIE, at the section's start
  out.U32(low);
  out.U32(static_cast<uint32_t>(high - low));
  FdeWriter fde(out, low);
  // Before the pop, BP is still the caller's.
  fde.Cfa(kRegEbp, 0);
  fde.Same(kRegEbp);
  fde.ReturnOnValueStack(outermost);
  switch (shape.kind) {
    case FrameShape::Kind::Dynamic:
      fde.AdvanceTo(shape.poppedAt);
      fde.ReturnInDynamicSlot(outermost);
      fde.AdvanceTo(shape.framedAt);
      fde.CfaOffset(shape.frameSize);
      fde.IsCfa(kRegEbp);
      if (shape.exitJumpAt) {
        fde.AdvanceTo(*shape.exitJumpAt);
        fde.CfaOffset(0);
        fde.Same(kRegEbp);
      }
      break;
    case FrameShape::Kind::Static:
      fde.AdvanceTo(shape.poppedAt);
      fde.ReturnInStaticSlot(shape.staticSlot, outermost);
      break;
    case FrameShape::Kind::Unknown: break;  // a routine without a frame: only its first byte is sure
  }
  out.PadTo(4);
  out.Patch32(start, static_cast<uint32_t>(out.Size() - start - 4));
}

}  // namespace

std::vector<uint8_t> WriteFrames(const DebugProgram& program) {
  ByteOutput out;
  // One CIE: code alignment 1, data alignment 1, the return address in eip.
  out.U32(0);  // length, patched
  out.U32(0xFFFFFFFF);
  out.U8(1);   // version
  out.String("");
  out.Uleb(1);
  out.Sleb(1);
  out.U8(kRegEip);
  out.PadTo(4);
  out.Patch32(0, static_cast<uint32_t>(out.Size() - 4));
  for (const Subroutine& sub : program.subroutines) {
    WriteFde(out, sub.low, sub.high, ShapeOf(program, sub.low, sub.high), sub.outermost);
  }
  for (const Routine& routine : program.routines) {
    WriteFde(out, routine.low, routine.high, ShapeOf(program, routine.low, routine.high), false);
  }
  // The start-up code that calls main ends every chain.
  if (!program.subroutines.empty() || !program.routines.empty()) {
    uint16_t first = 0xFFFF;
    for (const Subroutine& s : program.subroutines) first = std::min(first, s.low);
    for (const Variable& v : program.variables) first = std::min(first, v.address);
    if (first > program.loadAddress) WriteFde(out, program.loadAddress, first, FrameShape{}, true);
  }
  return out.Data();
}

}  // namespace q7c::debug
