#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dosrun/console.h"
#include "dosrun/debugger.h"
#include "dosrun/engine.h"
#include "dosrun/run_result.h"
#include "dosrun/source_places.h"
#include "dosrun/symbol_map.h"

namespace dosrun {

// No instruction limit by default: the time limit stops a runaway, and any
// count low enough to stop one soon stops real programs too.
inline constexpr uint64_t kNoInstructionLimit = UINT64_MAX;
// Bounds on what a runaway or hostile program can take from the host.
inline constexpr double kDefaultTimeLimitSeconds = 60;
inline constexpr uint64_t kDefaultOutputLimit = uint64_t{256} << 20;
inline constexpr uint64_t kDefaultFileLimit = uint64_t{1} << 30;

struct RunOptions {
  std::vector<uint8_t> image;           // the .COM file
  std::string programName = "PROGRAM.COM";
  std::vector<std::string> arguments;   // become the command tail
  std::filesystem::path folder = ".";   // drive C: of the file functions
  uint64_t instructionLimit = kNoInstructionLimit;
  double timeLimitSeconds = kDefaultTimeLimitSeconds;  // wall-clock; 0: none
  uint64_t outputLimit = kDefaultOutputLimit;  // bytes to stdout and stderr; 0: none
  uint64_t fileLimit = kDefaultFileLimit;      // bytes written to files, and their size; 0: none
  bool hostClock = false;
  std::ostream* trace = nullptr;        // where each executed instruction is written
  const SymbolMap* symbols = nullptr;   // names the program's routines in the trace
  EngineKind engine = EngineKind::Own;
  // Stops a push, call or BP-based store that reaches the program's image
  // (the own core); off only to measure what the check costs.
  bool stackGuard = true;
  const SourcePlaces* places = nullptr;  // names the lines of faults and of the trace
  Debugger* debugger = nullptr;         // watches every instruction (the own engine only)
};

// Runs one .COM program to its end in a fresh machine. Throws LoadError
// when the program cannot be loaded, std::runtime_error when the engine
// cannot be started.
RunResult RunProgram(const RunOptions& options, Console& console);

}  // namespace dosrun
