// The browser build carries no disassembler, so it runs without a trace.
#include "dosrun/trace_disassembler.h"

#include <stdexcept>

namespace dosrun {

std::unique_ptr<TraceDisassembler> TraceDisassembler::Start() {
  throw std::runtime_error("cannot start the disassembler: tracing is not part of this build");
}

}  // namespace dosrun
