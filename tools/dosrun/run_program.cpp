#include "dosrun/run_program.h"

#include <unicorn/unicorn.h>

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

constexpr uint8_t kHlt = 0xF4;
constexpr size_t kLongestPrefixRun = 14;
constexpr uint8_t kDivideErrorVector = 0;
// An end address no real-mode program reaches: runs end through the hooks.
constexpr uint64_t kNoEndAddress = 0xFFFFFFFFu;

std::string Describe(uc_err error) {
  switch (error) {
    case UC_ERR_READ_UNMAPPED: return "memory read outside the 1 MiB";
    case UC_ERR_WRITE_UNMAPPED: return "memory write outside the 1 MiB";
    case UC_ERR_FETCH_UNMAPPED: return "instruction fetch outside the 1 MiB";
    default: return std::string("emulator error: ") + uc_strerror(error);
  }
}

bool IsPrefix(uint8_t byte) {
  switch (byte) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:  // segment overrides
    case 0x64: case 0x65: case 0x66: case 0x67:
    case 0xF0: case 0xF2: case 0xF3:             // lock, repne, rep
      return true;
    default:
      return false;
  }
}

// One run of one program: the machine, its services and the hooks that tie
// them together. The whole run is a single uc_emu_start; every way it ends
// is recorded in stop_ by a hook before the emulator is stopped.
class Session {
 public:
  Session(const RunOptions& options, Console& console)
      : watchdog_(options.timeLimitSeconds),
        console_(console, watchdog_, options.outputLimit),
        clock_(options.hostClock),
        folder_(options.folder),
        files_(folder_, console_, options.fileLimit),
        services_(machine_, console_, files_, clock_),
        limit_(options.instructionLimit) {
    if (options.trace != nullptr) tracer_ = std::make_unique<Tracer>(*options.trace, options.symbols);
    LoadComProgram(machine_, options.image, BuildCommandTail(options.arguments),
                   options.programName, clock_.TicksSinceMidnight());
  }

  RunResult Run() {
    uc_engine* uc = machine_.Engine();
    uc_hook code, interrupt, invalid;
    uc_hook_add(uc, &code, UC_HOOK_CODE, reinterpret_cast<void*>(&OnCode), this, 1, 0);
    uc_hook_add(uc, &interrupt, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), this, 1, 0);
    uc_hook_add(uc, &invalid, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&OnInvalid), this, 1,
                0);
    uc_err error = uc_emu_start(uc, Linear(kProgramSegment, kComLoadOffset), kNoEndAddress, 0, 0);
    RunResult result = Ended(error);
    try {
      console_.Flush();
    } catch (const RunStop& stop) {
      if (result.reason == StopReason::Exited) result = Fault(stop.reason(), {}, stop.what());
    }
    return result;
  }

 private:
  static RunResult Fault(StopReason reason, Address where, std::string what = {}) {
    return RunResult{reason, 0, where, std::move(what)};
  }

  RunResult Ended(uc_err error) const {
    if (stop_) return *stop_;
    // A far jump out of memory fails at its target, where CS:IP now points.
    if (error == UC_ERR_FETCH_UNMAPPED) {
      return Fault(StopReason::MachineError, Address{machine_.Get(Reg::CS), machine_.Get(Reg::IP)},
                   Describe(error));
    }
    if (error != UC_ERR_OK) return Fault(StopReason::MachineError, LastAddress(), Describe(error));
    // Unicorn ends a run by itself only at hlt, with a prefix or without.
    uint32_t at = lastInstruction_;
    for (size_t i = 0; i < kLongestPrefixRun && IsPrefix(machine_.ReadByte(at)); ++i) ++at;
    if (machine_.ReadByte(at) == kHlt) return Fault(StopReason::Halted, LastAddress());
    return Fault(StopReason::MachineError, LastAddress(), "the emulator stopped");
  }

  Address LastAddress() const {
    uint16_t cs = machine_.Get(Reg::CS);
    return Address{cs, static_cast<uint16_t>(lastInstruction_ - (uint32_t{cs} << 4))};
  }

  void Stop(RunResult result) {
    if (!stop_) stop_ = std::move(result);
    uc_emu_stop(machine_.Engine());
  }

  // Before each instruction: count it, trace it, and serve an interrupt
  // whose default handler is about to run.
  static void OnCode(uc_engine*, uint64_t address, uint32_t, void* self) {
    auto& s = *static_cast<Session*>(self);
    if (s.stop_) {
      uc_emu_stop(s.machine_.Engine());
      return;
    }
    const auto linear = static_cast<uint32_t>(address);
    s.lastInstruction_ = linear;
    if (++s.executed_ > s.limit_) {
      return s.Stop(Fault(StopReason::InstructionLimit, s.LastAddress(),
                          "instruction limit of " + std::to_string(s.limit_) + " reached"));
    }
    if (s.watchdog_.Expired()) {
      return s.Stop(Fault(StopReason::TimeLimit, s.LastAddress(), s.watchdog_.Message()));
    }
    if (s.tracer_) s.tracer_->Trace(s.machine_, linear);
    if (linear >= kStubBase && linear < kStubBase + kVectorCount) {
      s.ServeInterrupt(static_cast<uint8_t>(linear - kStubBase));
    }
  }

  // An INT instruction or a CPU exception: deliver it through the vector
  // table as the processor does, so that a handler the program installed
  // runs; the default handlers lead back to ServeInterrupt.
  static void OnInterrupt(uc_engine*, uint32_t vector, void* self) {
    auto& s = *static_cast<Session*>(self);
    if (s.stop_) return;
    Machine& m = s.machine_;
    // IP here is the return address: after an INT, at a faulting instruction.
    m.Push(m.Get(Reg::Flags));
    m.Push(m.Get(Reg::CS));
    m.Push(m.Get(Reg::IP));
    m.Set(Reg::Flags, m.Get(Reg::Flags) & ~(kInterruptFlag | kTrapFlag));
    uint32_t entry = kVectorTable + 4 * (vector & 0xFF);
    m.Set(Reg::CS, m.ReadWord(entry + 2));
    m.Set(Reg::IP, m.ReadWord(entry));
  }

  static bool OnInvalid(uc_engine*, void* self) {
    auto& s = *static_cast<Session*>(self);
    Machine& m = s.machine_;
    s.Stop(Fault(StopReason::InvalidOpcode, Address{m.Get(Reg::CS), m.Get(Reg::IP)}));
    return false;
  }

  void ServeInterrupt(uint8_t vector) {
    InterruptFrame frame(machine_);
    if (vector == kDivideErrorVector) {
      return Stop(Fault(StopReason::DivideError, frame.ReturnAddress()));
    }
    ServiceOutcome outcome;
    // Nothing may unwind through the emulator: a stop thrown by a service
    // ends the run at the INT that asked for it.
    try {
      outcome = services_.Serve(vector, frame);
    } catch (const RunStop& stop) {
      return Stop(Fault(stop.reason(), frame.Origin(vector), stop.what()));
    } catch (const std::exception& error) {
      return Stop(Fault(StopReason::HostFailure, frame.Origin(vector), error.what()));
    }
    switch (outcome.kind) {
      case ServiceOutcome::Kind::Resume: return;
      case ServiceOutcome::Kind::Exit:
        return Stop(RunResult{StopReason::Exited, outcome.exitCode, {}, {}});
      case ServiceOutcome::Kind::NotProvided:
        return Stop(Fault(StopReason::NotProvided, frame.Origin(vector), outcome.service));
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
  uint64_t limit_;
  uint64_t executed_ = 0;
  uint32_t lastInstruction_ = Linear(kProgramSegment, kComLoadOffset);
  std::optional<RunResult> stop_;
};

}  // namespace

RunResult RunProgram(const RunOptions& options, Console& console) {
  Session session(options, console);
  return session.Run();
}

}  // namespace dosrun
