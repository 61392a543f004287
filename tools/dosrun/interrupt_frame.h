#pragma once
#include <cstdint>

#include "dosrun/machine.h"

namespace dosrun {

struct Address {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// The return frame (IP, CS, FLAGS) that an interrupt left on the stack when
// its handler starts. Services return their flags through it, because the
// IRET that ends the handler restores FLAGS from there.
class InterruptFrame {
 public:
  explicit InterruptFrame(Machine& machine);

  Address ReturnAddress() const;
  void SetFlag(uint16_t mask, bool on);
  // The INT instruction that raised the interrupt when the return address
  // follows one, else the return address itself.
  Address Origin(uint8_t vector) const;

 private:
  Machine& machine_;
  uint32_t frame_;
};

}  // namespace dosrun
