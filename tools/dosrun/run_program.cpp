#include "dosrun/run_program.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "dosrun/clock.h"
#include "dosrun/file_table.h"
#include "dosrun/interrupt_services.h"
#include "dosrun/loader.h"
#include "dosrun/machine.h"
#include "dosrun/memory_layout.h"
#include "dosrun/metered_console.h"
#include "dosrun/run_stop.h"
#include "dosrun/tracer.h"
#include "dosrun/watchdog.h"

namespace dosrun {
namespace {

constexpr uint8_t kDivideErrorVector = 0;
// The engine runs this many instructions at a time between looks at the
// clock, each pass of a repeated string instruction counted: well under a
// millisecond, and under a tenth of a second even for code that stores
// into itself at every instruction. The clock is also read after every
// service.
constexpr uint64_t kInstructionsBetweenClockChecks = uint64_t{1} << 16;

// One run of one program: the machine, its engine and its services. The
// engine runs until CS:IP reaches an interrupt stub, which hands the
// interrupt to the services, or until it stops for good.
class Session : private cpu::StepObserver {
 public:
  Session(const RunOptions& options, Console& console)
      : watchdog_(options.timeLimitSeconds),
        console_(console, watchdog_, options.outputLimit),
        clock_(options.hostClock),
        folder_(options.folder),
        files_(folder_, console_, options.fileLimit),
        services_(machine_, console_, files_, clock_),
        limit_(options.instructionLimit),
        places_(options.places),
        debugger_(options.debugger) {
    if (options.trace != nullptr) {
      tracer_ = std::make_unique<Tracer>(*options.trace, options.symbols, options.places);
    }
    LoadComProgram(machine_, options.image, BuildCommandTail(options.arguments),
                   options.programName, clock_.TicksSinceMidnight());
    machine_.TakeWrittenRange();  // nothing has run from memory yet
    EngineSetup setup{&machine_.State(), &machine_.Memory(), kStubBase, kVectorCount};
    if (options.stackGuard) {
      setup.guardFrom = Linear(kProgramSegment, kComLoadOffset);
      setup.guardSize = static_cast<uint32_t>(options.image.size());
    }
    engine_ = MakeEngine(options.engine, setup);
  }

  RunResult Run() {
    uint64_t executed = 0;
    bool pastStub = false;
    while (!stop_) {
      // A slice always has room for the instruction past a stub.
      uint64_t slice = std::min(limit_, executed + kInstructionsBetweenClockChecks);
      EngineStop stop;
      try {
        stop = engine_->Run(slice, executed, pastStub, tracer_ || debugger_ ? this : nullptr);
      } catch (const RunStop& ended) {
        // The debugger ended the run before the instruction at CS:IP.
        stop_ = Fault(ended.reason(), {machine_.Get(Reg::CS), machine_.Get(Reg::IP)}, ended.what());
        break;
      }
      pastStub = false;
      Address where{stop.cs, stop.ip};
      if (stop.kind == EngineStop::Kind::Budget && executed < limit_) {
        if (watchdog_.Expired()) stop_ = Fault(StopReason::TimeLimit, where, watchdog_.Message());
        continue;
      }
      switch (stop.kind) {
        case EngineStop::Kind::Watched:
          ServeInterrupt(static_cast<uint8_t>(Linear(stop.cs, stop.ip) - kStubBase));
          pastStub = true;
          break;
        case EngineStop::Kind::Halted: stop_ = Fault(StopReason::Halted, where); break;
        case EngineStop::Kind::StackOverflow: stop_ = Fault(StopReason::StackOverflow, where); break;
        case EngineStop::Kind::InvalidOpcode: stop_ = Fault(StopReason::InvalidOpcode, where); break;
        case EngineStop::Kind::Budget:
          stop_ = Fault(StopReason::InstructionLimit, where,
                        "instruction limit of " + std::to_string(limit_) + " reached");
          break;
        case EngineStop::Kind::Failed: stop_ = Fault(StopReason::MachineError, where, stop.error); break;
      }
    }
    try {
      console_.Flush();
    } catch (const RunStop& stop) {
      if (stop_->reason == StopReason::Exited) stop_ = Fault(stop.reason(), {}, stop.what());
    }
    stop_->instructions = executed;
    if (places_ != nullptr && stop_->reason != StopReason::Exited) stop_->source = SourceOf(stop_->where);
    if (debugger_) debugger_->Ended(machine_, *stop_);
    return *stop_;
  }

 private:
  static RunResult Fault(StopReason reason, Address where, std::string what = {}) {
    return RunResult{reason, 0, where, std::move(what)};
  }

  // The line, subroutine and callers of a fault in the program's segment.
  std::string SourceOf(Address where) const {
    if (where.segment != kProgramSegment) return {};
    FrameRegisters at{where.offset, machine_.Get(Reg::SP), machine_.Get(Reg::BP)};
    // Inside a stub the interrupt's return frame still lies on the stack.
    if (machine_.Get(Reg::CS) == kStubSegment) at.sp = static_cast<uint16_t>(at.sp + 6);
    const Machine& m = machine_;
    return places_->Describe(at, [&m](uint32_t offset) {
      return m.ReadWord(Linear(kProgramSegment, static_cast<uint16_t>(offset)));
    }).value_or("");
  }

  void BeforeStep(uint32_t linear) override {
    if (debugger_) {
      // What the program wrote shows before the debugger tells of the next stop.
      console_.Flush();
      if (!debugger_->BeforeInstruction(machine_)) debugger_ = nullptr;
    }
    if (tracer_) tracer_->Trace(machine_, linear);
  }

  void ServeInterrupt(uint8_t vector) {
    InterruptFrame frame(machine_);
    if (vector == kDivideErrorVector) {
      stop_ = Fault(StopReason::DivideError, frame.ReturnAddress());
      return;
    }
    ServiceOutcome outcome;
    // A limit reached or a host failure inside a service ends the run at
    // the INT that asked for it.
    try {
      outcome = services_.Serve(vector, frame);
    } catch (const RunStop& stop) {
      stop_ = Fault(stop.reason(), frame.Origin(vector), stop.what());
      return;
    }
    if (auto written = machine_.TakeWrittenRange()) engine_->ForgetCode(written->first, written->second);
    switch (outcome.kind) {
      case ServiceOutcome::Kind::Resume:
        // A program that does little but call services still meets the time limit.
        if (watchdog_.Expired()) stop_ = Fault(StopReason::TimeLimit, frame.Origin(vector), watchdog_.Message());
        return;
      case ServiceOutcome::Kind::Exit:
        stop_ = RunResult{StopReason::Exited, outcome.exitCode, {}, {}};
        return;
      case ServiceOutcome::Kind::NotProvided:
        stop_ = Fault(StopReason::NotProvided, frame.Origin(vector), outcome.service);
        return;
    }
  }

  Machine machine_;
  Watchdog watchdog_;
  MeteredConsole console_;
  Clock clock_;
  DosFolder folder_;
  FileTable files_;
  InterruptServices services_;
  std::unique_ptr<Tracer> tracer_;
  std::unique_ptr<Engine> engine_;
  uint64_t limit_;
  const SourcePlaces* places_;
  Debugger* debugger_;  // none once the client let go
  std::optional<RunResult> stop_;
};

}  // namespace

RunResult RunProgram(const RunOptions& options, Console& console) {
  Session session(options, console);
  return session.Run();
}

}  // namespace dosrun
