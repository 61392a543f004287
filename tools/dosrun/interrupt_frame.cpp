/*
 * Works on the words at SS:SP through a linear address taken once at construction, so the frame
 * stays valid even if SP moves later.
 */
#include "dosrun/interrupt_frame.h"

#include "dosrun/memory_layout.h"

namespace dosrun {

InterruptFrame::InterruptFrame(Machine& machine)
    : machine_(machine), frame_(Linear(machine.Get(Reg::SS), machine.Get(Reg::SP))) {}

Address InterruptFrame::ReturnAddress() const {
  return Address{machine_.ReadWord(frame_ + 2), machine_.ReadWord(frame_)};
}

void InterruptFrame::SetFlag(uint16_t mask, bool on) {
  uint16_t flags = machine_.ReadWord(frame_ + 4);
  machine_.WriteWord(frame_ + 4, on ? (flags | mask) : (flags & ~mask));
}

Address InterruptFrame::Origin(uint8_t vector) const {
  Address back = ReturnAddress();
  uint32_t at = Linear(back.segment, back.offset);
  // For an INT 21h that returns to 0800:0105, the bytes CDh 21h at offset 0103h make the origin
  // 0800:0103.
  if (machine_.ReadByte(at - 2) == 0xCD && machine_.ReadByte(at - 1) == vector) {
    back.offset -= 2;
  } else if (vector == 3 && machine_.ReadByte(at - 1) == 0xCC) {
    back.offset -= 1;
  }
  return back;
}

}  // namespace dosrun
