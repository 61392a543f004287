#include "dosrun/engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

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
      case cpu::StopKind::None: result.error = "the core stopped for no reason"; break;
    }
    return result;
  }

 private:
  cpu::Cpu cpu_;
};

// The module beside the running program, or in ../lib/q7 of an install.
std::filesystem::path UnicornModulePath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path folder = ec ? std::filesystem::path(".") : self.parent_path();
  std::filesystem::path beside = folder / kUnicornModuleName;
  if (std::filesystem::exists(beside, ec)) return beside;
  return folder / ".." / "lib" / "q7" / kUnicornModuleName;
}

std::unique_ptr<Engine> LoadUnicornEngine(const EngineSetup& setup) {
  std::filesystem::path path = UnicornModulePath();
  // Kept loaded for the life of the process: engines made from it may outlive this call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw std::runtime_error(std::string("cannot load the Unicorn engine: ") + dlerror());
  auto make = reinterpret_cast<MakeUnicornEngine>(dlsym(module, kUnicornModuleEntry));
  if (make == nullptr) throw std::runtime_error("cannot load the Unicorn engine: " + path.string());
  std::string error;
  Engine* engine = make(setup, error);
  if (engine == nullptr) throw std::runtime_error(error);
  return std::unique_ptr<Engine>(engine);
}

}  // namespace

std::unique_ptr<Engine> MakeEngine(EngineKind kind, const EngineSetup& setup) {
  if (kind == EngineKind::Unicorn) return LoadUnicornEngine(setup);
  return std::make_unique<OwnEngine>(setup, kind != EngineKind::Interp);
}

}  // namespace dosrun
