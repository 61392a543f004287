/*
 * Routes a vector to the DOS or BIOS services, which work on one shared machine, console and
 * clock.
 */
#include "dosrun/interrupt_services.h"

namespace dosrun {

InterruptServices::InterruptServices(Machine& machine, Console& console, FileTable& files,
                                     const Clock& clock)
    : dos_(machine, console, files, clock), bios_(machine, console, clock) {}

ServiceOutcome InterruptServices::Serve(uint8_t vector, InterruptFrame& frame) {
  switch (vector) {
    case 0x10: return bios_.Video();
    case 0x16: return bios_.Keyboard(frame);
    case 0x1A: return bios_.TimeOfDay();
    case 0x20: return ServiceOutcome::Exit(0);
    case 0x21: return dos_.Serve(frame);
    // Any other vector becomes an outcome, not an exception, and carries the name the run reports.
    default: return ServiceOutcome::NotProvided(ServiceName(vector));
  }
}

}  // namespace dosrun
