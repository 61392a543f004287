#pragma once
#include <memory>

#include "dosrun/engine.h"

namespace dosrun {

// The reference engine of --engine unicorn, where the host has it
// (hosts/HOST/unicorn_loader.cpp). Throws std::runtime_error when it
// cannot be started.
std::unique_ptr<Engine> LoadUnicornEngine(const EngineSetup& setup);

}  // namespace dosrun
