/*
 * Maps the reason a run stopped to a process exit status and to the line reported on stderr. Both
 * start from the same StopReason, so a new reason needs a decision in each switch: one without its
 * own case gets the runner error status and a message made from `what` and the fault address.
 */
#include "dosrun/run_result.h"

#include <cstdio>

namespace dosrun {

int ExitStatusFor(StopReason reason) {
  switch (reason) {
    // RunResult::ExitStatus() returns the program's own code for Exited and does not call here.
    case StopReason::Exited: return 0;
    case StopReason::NotProvided: return 241;
    case StopReason::InvalidOpcode: return 242;
    case StopReason::DivideError: return 243;
    case StopReason::Halted: return 244;
    case StopReason::InstructionLimit: return 245;
    case StopReason::MachineError: return 246;
    case StopReason::TimeLimit: return 247;
    case StopReason::OutputLimit: return 248;
    case StopReason::FileLimit: return 249;
    case StopReason::StackOverflow: return 250;
    case StopReason::HostFailure:
    case StopReason::Killed: return kStatusRunnerError;
  }
  return kStatusRunnerError;
}

std::string RunResult::FaultMessage() const {
  std::string event;
  switch (reason) {
    case StopReason::Exited: return "";
    case StopReason::NotProvided: event = what + " is not provided"; break;
    case StopReason::InvalidOpcode: event = "invalid opcode"; break;
    case StopReason::DivideError: event = "divide error"; break;
    case StopReason::Halted: event = "hlt executed"; break;
    case StopReason::StackOverflow: event = "stack overflow into the program's code and data"; break;
    // A failure of the host has no place in the program.
    case StopReason::HostFailure: return "dosrun: " + what;
    default: event = what; break;
  }
  // Both halves are padded to four digits, so segment 1234h and offset 5h print as "1234:0005".
  char place[16];
  std::snprintf(place, sizeof place, "%04X:%04X", where.segment, where.offset);
  std::string text = "dosrun: " + event + " at " + place;
  return source.empty() ? text : text + " (" + source + ")";
}

}  // namespace dosrun
