#include "driver/q7c/debug_elf/frame_shape.h"

#include <string_view>

#include "codegen/byte_sequences.h"

namespace q7c::debug {
namespace {

// The image's bytes by run-time address, 0 outside.
class Bytes {
 public:
  Bytes(const DebugProgram& program, uint16_t high) : program_(program), high_(high) {}
  uint8_t At(uint32_t address) const {
    if (address < program_.loadAddress || address >= high_) return 0;
    uint32_t i = address - program_.loadAddress;
    return i < program_.image.size() ? program_.image[i] : 0;
  }
  uint16_t Word(uint32_t address) const { return static_cast<uint16_t>(At(address) | (At(address + 1) << 8)); }
  bool Matches(uint32_t address, const q7::seq::HexSequence& sequence) const {
    for (size_t i = 0; i < sequence.Size(); ++i) {
      if (At(address + i) != sequence.Bytes()[i]) return false;
    }
    return true;
  }

 private:
  const DebugProgram& program_;
  uint16_t high_;
};

// Length of one store of a parameter at `at`, 0 when there is none: the
// argument in AX (then the next one popped, unless the peephole dropped
// that pop), or a default.
uint16_t ParameterStore(const Bytes& b, uint32_t at, bool dynamic) {
  using namespace q7::seq;
  uint16_t length = 0;
  if (dynamic) {
    if (b.Matches(at, StoreAXBpDisp8)) length = 3;
    else if (b.Matches(at, StoreAXBpDisp16)) length = 4;
    else if (b.Matches(at, StoreWordBpDisp8)) return 5;
    else if (b.Matches(at, StoreWordBpDisp16)) return 6;
    else if (b.Matches(at, StoreByteBpDisp8)) return 4;
    else if (b.Matches(at, StoreByteBpDisp16)) return 5;
    else return 0;
  } else {
    if (b.At(at) == q7::op::StoreAXAt) length = 3;
    else if (b.Matches(at, StoreWordAt)) return 6;
    else if (b.Matches(at, StoreByteAt)) return 5;
    else return 0;
  }
  return b.At(at + length) == q7::op::PopAX ? length + 1 : length;
}

}  // namespace

FrameShape ShapeOf(const DebugProgram& program, uint16_t low, uint16_t high) {
  using namespace q7::seq;
  const Bytes b(program, high);
  FrameShape shape;
  uint32_t at = low;
  if (b.At(at) == q7::op::NearJump) at += 3;  // a VECT's jump, straight on into the body
  shape.popAt = static_cast<uint16_t>(at);
  if (b.Matches(at, PopReturnAddress)) {
    shape.kind = FrameShape::Kind::Dynamic;
    at += PopReturnAddress.Size();
    shape.poppedAt = static_cast<uint16_t>(at);
    if (b.Matches(at, SubBpImm8)) {
      shape.frameSize = b.At(at + 2);
      at += 3;
    } else if (b.Matches(at, SubBpImm16)) {
      shape.frameSize = b.Word(at + 2);
      at += 4;
    } else {
      return FrameShape{};
    }
    shape.framedAt = static_cast<uint16_t>(at);
  } else if (b.Matches(at, PopWordAt)) {
    shape.kind = FrameShape::Kind::Static;
    shape.staticSlot = b.Word(at + 2);
    at += 4;
    shape.poppedAt = shape.framedAt = static_cast<uint16_t>(at);
  } else {
    return FrameShape{};
  }
  while (uint16_t length = ParameterStore(b, at, shape.kind == FrameShape::Kind::Dynamic)) at += length;
  shape.bodyAt = static_cast<uint16_t>(at);
  if (shape.kind == FrameShape::Kind::Dynamic) {
    // The exit: sub bp, -n (or add bp, n in a library routine's copy), then
    // the jump through the slot; the last one in the range is the RET.
    const uint16_t back = static_cast<uint16_t>(-shape.frameSize);
    for (uint32_t a = shape.bodyAt; a + 3 <= high; ++a) {
      if (!b.Matches(a, JumpThroughReturnSlot)) continue;
      const bool shortForm = (b.Matches(a - 3, SubBpImm8) && b.At(a - 1) == (back & 0xFF)) ||
                             (b.Matches(a - 3, AddBpImm8) && b.At(a - 1) == shape.frameSize);
      const bool longForm = b.Matches(a - 4, SubBpImm16) && b.Word(a - 2) == back;
      if (shortForm || longForm) shape.exitJumpAt = static_cast<uint16_t>(a);
    }
  }
  return shape;
}

}  // namespace q7c::debug
