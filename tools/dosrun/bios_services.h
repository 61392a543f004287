#pragma once
#include "dosrun/clock.h"
#include "dosrun/console.h"
#include "dosrun/interrupt_frame.h"
#include "dosrun/machine.h"
#include "dosrun/service_outcome.h"

namespace dosrun {

// The BIOS services a console program may call, chosen by AH: video
// (INT 10h) writes to standard output, the keyboard (INT 16h) reads
// standard input, the clock (INT 1Ah) gives the run's ticks.
class BiosServices {
 public:
  BiosServices(Machine& machine, Console& console, const Clock& clock);

  ServiceOutcome Video();
  ServiceOutcome Keyboard(InterruptFrame& frame);
  ServiceOutcome TimeOfDay();

 private:
  Machine& machine_;
  Console& console_;
  const Clock& clock_;
};

}  // namespace dosrun
