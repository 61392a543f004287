// The reference engine is a module of its own, loaded only when asked for.
#include "dosrun/unicorn_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dosrun {
namespace {

// The module beside the running program, or in ../lib/q7 of an install.
std::filesystem::path UnicornModulePath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path folder = ec ? std::filesystem::path(".") : self.parent_path();
  std::filesystem::path beside = folder / kUnicornModuleName;
  if (std::filesystem::exists(beside, ec)) return beside;
  return folder / ".." / "lib" / "q7" / kUnicornModuleName;
}

}  // namespace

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

}  // namespace dosrun
