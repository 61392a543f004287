#include "dosrun/command_line.h"

#include <CLI/CLI.hpp>
#include <map>

#include "dosrun/run_program.h"
#include "dosrun/run_result.h"

namespace dosrun {

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& status) {
  CommandLine line;
  line.instructionLimit = kDefaultInstructionLimit;
  CLI::App app{
      "Runs a DOS .COM program in an emulated real-mode PC, with the program's standard\n"
      "input and output on this process's stdin and stdout, byte for byte.\n"
      "Exit status: the program's return code, or for a fault 241 (interrupt or function\n"
      "not provided), 242 (invalid opcode), 243 (divide error), 244 (hlt), 245\n"
      "(instruction limit), 246 (memory access outside 1 MiB); 240 for a runner error.",
      "dosrun"};
  app.add_option("program", line.program, "The .COM file to run")->required();
  app.add_option("arguments", line.arguments,
                 "The program's command tail: everything after the program, options included");
  app.add_option("-C,--dir", line.folder,
                 "Folder that the program's file functions see as drive C: (default: .)")
      ->check(CLI::ExistingDirectory);
  app.add_option("-l,--limit", line.instructionLimit,
                 "Stop the program after this many instructions (0: no limit)")
      ->capture_default_str();
  app.add_flag("--host-time", line.hostClock,
               "Give the program the host's date, time and ticks (default: fixed "
               "2000-01-01 12:00:00.00)");
  app.add_flag("-t,--trace", line.trace,
               "Write every executed instruction (CS:IP, bytes, disassembly, registers) to "
               "stderr");
  app.add_option("--trace-file", line.traceFile, "Write the trace to this file instead");
  app.add_option("--engine", line.engine,
                 "The CPU that runs the program: own (the runner's interpreter, default) or "
                 "unicorn (the Unicorn emulator, a reference to compare with)")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, EngineKind>{{"own", EngineKind::Own}, {"unicorn", EngineKind::Unicorn}}));
  app.positionals_at_end();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int shown = app.exit(error);
    status = shown == 0 ? 0 : kStatusRunnerError;
    return std::nullopt;
  }
  if (!line.traceFile.empty()) line.trace = true;
  return line;
}

}  // namespace dosrun
