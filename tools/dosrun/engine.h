#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "dosrun/cpu/cpu.h"

namespace dosrun {

// Which CPU runs the program: the runner's own core on its cached blocks,
// the same core one freshly decoded instruction at a time (the plain
// interpreter that the block path is checked against), or Unicorn as a
// reference to compare both with.
enum class EngineKind { Own, Unicorn, Interp };

struct EngineStop {
  enum class Kind {
    Watched,        // CS:IP reached the interrupt stubs
    Halted,
    InvalidOpcode,
    Budget,         // the instruction budget is used up
    StackOverflow,  // a write through the stack or frame reached the program's image
    Failed,         // the engine itself failed: `error` says how
  };
  Kind kind = Kind::Failed;
  uint16_t cs = 0;
  uint16_t ip = 0;  // the instruction at which the run stopped
  std::string error;
};

// Runs a machine's CPU state on its memory until a stop. Instructions that
// raise interrupts enter them through the vector table; arriving at a
// linear address in the watched range stops the run before that
// instruction, so that the runner can serve the interrupt, however it is
// reached (a jump, or code running on into it).
//
// What every engine keeps, so that the runner's limits hold: each pass of
// a repeated string instruction counts as one instruction of the budget,
// and a budget that ends between passes leaves the instruction to run on
// at the next run (CX counting the passes left); a run returns at its
// budget even inside a long REP, and within some milliseconds of wall-clock
// time whatever the code costs to run (the runner reads its clock at each
// return and after every service).
class Engine {
 public:
  virtual ~Engine() = default;
  // At most `budget` instructions in all, counted in `executed`. An
  // instruction in the watched range is counted and observed, then the run
  // stops before it; the next run, told `pastWatched`, runs it.
  virtual EngineStop Run(uint64_t budget, uint64_t& executed, bool pastWatched,
                         cpu::StepObserver* observer) = 0;
  // Memory in [from, to) was rewritten behind the engine's back. The own
  // core learns of every store by itself.
  virtual void ForgetCode(uint32_t from, uint32_t to) { (void)from, (void)to; }
};

struct EngineSetup {
  cpu::CpuState* state;
  cpu::Memory* memory;
  uint32_t watchFrom;
  uint32_t watchSize;
  // The program's image, which a write through the stack or the frame must
  // not reach (the own core stops there; none when the size is 0).
  uint32_t guardFrom = 0;
  uint32_t guardSize = 0;
};

// Throws std::runtime_error when the engine cannot be started.
std::unique_ptr<Engine> MakeEngine(EngineKind kind, const EngineSetup& setup);

// The reference engine lives in a module of its own, loaded only when asked
// for, so that a default run never pays for loading Unicorn.
inline constexpr const char* kUnicornModuleName = "dosrun-unicorn.so";
inline constexpr const char* kUnicornModuleEntry = "dosrun_make_unicorn_engine";
using MakeUnicornEngine = Engine* (*)(const EngineSetup& setup, std::string& error);

}  // namespace dosrun
