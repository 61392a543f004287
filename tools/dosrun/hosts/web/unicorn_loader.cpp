// The browser build carries only the runner's own interpreter.
#include "dosrun/unicorn_loader.h"

#include <stdexcept>

namespace dosrun {

std::unique_ptr<Engine> LoadUnicornEngine(const EngineSetup&) {
  throw std::runtime_error("the Unicorn engine is not part of this build");
}

}  // namespace dosrun
