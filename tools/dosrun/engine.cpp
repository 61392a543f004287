/*
 * Puts the runner's own core behind the Engine interface and chooses which engine a run gets. A
 * run passes straight through to the core, whose stop is then translated into an EngineStop with
 * the same CS:IP. The core works on the state and memory that the setup points to, so both must
 * outlive the engine.
 */
#include "dosrun/engine.h"

#include "dosrun/unicorn_loader.h"

namespace dosrun {
namespace {

class OwnEngine final : public Engine {
 public:
  OwnEngine(const EngineSetup& setup, bool blocks)
      : cpu_(*setup.state, *setup.memory, setup.watchFrom, setup.watchSize) {
    cpu_.UseBlocks(blocks);
    cpu_.GuardImage(setup.guardFrom, setup.guardSize);
  }

  EngineStop Run(uint64_t budget, uint64_t& executed, bool pastWatched,
                 cpu::StepObserver* observer) override {
    cpu::Stop stop = cpu_.Run(budget, executed, pastWatched, observer);
    EngineStop result;
    result.cs = stop.cs;
    result.ip = stop.ip;
    switch (stop.kind) {
      case cpu::StopKind::Watched: result.kind = EngineStop::Kind::Watched; break;
      case cpu::StopKind::Halted: result.kind = EngineStop::Kind::Halted; break;
      case cpu::StopKind::InvalidOpcode: result.kind = EngineStop::Kind::InvalidOpcode; break;
      case cpu::StopKind::Budget: result.kind = EngineStop::Kind::Budget; break;
      case cpu::StopKind::StackOverflow: result.kind = EngineStop::Kind::StackOverflow; break;
      // The kind keeps its default, Failed, so the runner sees an engine error.
      case cpu::StopKind::None: result.error = "the core stopped for no reason"; break;
    }
    return result;
  }

 private:
  cpu::Cpu cpu_;
};

}  // namespace

std::unique_ptr<Engine> MakeEngine(EngineKind kind, const EngineSetup& setup) {
  if (kind == EngineKind::Unicorn) return LoadUnicornEngine(setup);
  // Own and Interp share this class; only Interp turns the cached blocks off.
  return std::make_unique<OwnEngine>(setup, kind != EngineKind::Interp);
}

}  // namespace dosrun
