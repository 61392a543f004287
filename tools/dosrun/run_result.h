#pragma once
#include <cstdint>
#include <string>

#include "dosrun/interrupt_frame.h"

namespace dosrun {

// How a run ended. Every way but Exited is a stop of the runner's own, with
// its own exit status and one line on stderr.
enum class StopReason {
  Exited,            // 4Ch, 00h, INT 20h or a return to offset 0
  NotProvided,       // an interrupt or function the runner does not provide
  InvalidOpcode,
  DivideError,
  Halted,            // hlt
  InstructionLimit,
  MachineError,      // the Unicorn engine failed, or an engine crashed
  TimeLimit,
  OutputLimit,       // bytes written to standard output and standard error
  FileLimit,         // bytes written to files in the drive folder
  StackOverflow,     // a write through the stack or the frame reached the program's image
  HostFailure,       // the host refused a write to standard output or standard error
  Killed,            // the debugger ended the run, or hung up
};

// Exit statuses of the runner itself; a program's own return code is 0-255.
inline constexpr int kStatusRunnerError = 240;  // bad command line, unloadable program
int ExitStatusFor(StopReason reason);

struct RunResult {
  StopReason reason = StopReason::Exited;
  uint8_t exitCode = 0;  // the program's return code, for Exited
  Address where;         // CS:IP of the fault
  std::string what;      // the service that is not provided, or what was reached or failed
  std::string source{};  // with debug information: the fault's line and its callers
  uint64_t instructions = 0;  // executed, for the benchmarks

  int ExitStatus() const { return reason == StopReason::Exited ? exitCode : ExitStatusFor(reason); }
  // The one line a stop writes to stderr, without its line end; empty for Exited.
  std::string FaultMessage() const;
};

}  // namespace dosrun
