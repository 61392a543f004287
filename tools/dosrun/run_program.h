#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dosrun/console.h"
#include "dosrun/engine.h"
#include "dosrun/run_result.h"

namespace dosrun {

// Enough for a loop of 65,536 passes of a few instructions each with its
// output many times over, and about two seconds of a runaway loop.
inline constexpr uint64_t kDefaultInstructionLimit = 100'000'000;

struct RunOptions {
  std::vector<uint8_t> image;           // the .COM file
  std::string programName = "PROGRAM.COM";
  std::vector<std::string> arguments;   // become the command tail
  std::filesystem::path folder = ".";   // drive C: of the file functions
  uint64_t instructionLimit = kDefaultInstructionLimit;
  bool hostClock = false;
  std::ostream* trace = nullptr;        // where each executed instruction is written
  EngineKind engine = EngineKind::Own;
};

// Runs one .COM program to its end in a fresh machine. Throws LoadError
// when the program cannot be loaded, std::runtime_error when the engine
// cannot be started.
RunResult RunProgram(const RunOptions& options, Console& console);

}  // namespace dosrun
