#pragma once
#include <cstdint>

#include "dosrun/bios_services.h"
#include "dosrun/dos_services.h"

namespace dosrun {

// Hands an interrupt that reached its default handler to the service that
// provides it.
class InterruptServices {
 public:
  InterruptServices(Machine& machine, Console& console, FileTable& files, const Clock& clock);

  ServiceOutcome Serve(uint8_t vector, InterruptFrame& frame);

 private:
  DosServices dos_;
  BiosServices bios_;
};

}  // namespace dosrun
