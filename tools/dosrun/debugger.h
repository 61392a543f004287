#pragma once
#include "dosrun/machine.h"
#include "dosrun/run_result.h"

namespace dosrun {

// A client that watches a run instruction by instruction (the gdb stub).
// A session without one runs at full speed and never asks.
class Debugger {
 public:
  virtual ~Debugger() = default;
  // Before each instruction, the interrupt stubs' included: may hold the
  // run while the client looks. Throws RunStop to end the run; false when
  // the client let go and the run goes on by itself.
  virtual bool BeforeInstruction(Machine& machine) = 0;
  // The run ended: at a fault the client may look at its place first.
  virtual void Ended(Machine& machine, const RunResult& result) = 0;
};

}  // namespace dosrun
