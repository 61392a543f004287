#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dosrun/engine.h"

namespace dosrun {

struct CommandLine {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder = ".";
  uint64_t instructionLimit = 0;
  double timeLimitSeconds = 0;
  uint64_t outputLimit = 0;
  uint64_t fileLimit = 0;
  bool hostClock = false;
  bool unixLineEnds = false;  // --lf
  bool trace = false;
  std::string traceFile;
  std::string mapFile;
  std::string statusFile;
  EngineKind engine = EngineKind::Own;
  std::string debugFile;  // the program's ELF file; default NAME.elf beside it
  std::string gdb;      // "-" or a port: serve the run to gdb
  std::string console;  // the program's console file under --gdb
};

// Parses the runner's options. Returns nothing when the run is over
// already (help or version shown, or an error reported), with the status
// in `status`.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& status);

}  // namespace dosrun
