/*
 * Turns the process's arguments into a CommandLine, with CLI11 declaring the options and checking
 * their values. ParseCommandLine sets the defaults, parses, and then applies the rules that link
 * options: a trace file turns tracing on, --console needs --gdb, and --gdb needs the own engine
 * and lifts the limits that were not given. An empty result means that the caller should end with
 * status, which covers --help and --version as well as errors; on success status is left
 * untouched.
 */
#include "dosrun/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "dosrun/run_program.h"
#include "dosrun/run_result.h"

namespace dosrun {
namespace {

// CLI11's own range check prints the largest double in full.
const CLI::Validator kSeconds(
    [](std::string& text) {
      // A validator returns an empty string to accept the text and a message to refuse it.
      // std::stod throws on text without a number and on one out of range; the empty handler lets
      // both reach the message below.
      try {
        size_t used = 0;
        double seconds = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "5s" gives 5 with used at 1 of 2 and
        // is refused. "nan" is refused too, since its comparison with 0 is false.
        if (used == text.size() && seconds >= 0) return std::string();
      } catch (const std::exception&) {
      }
      return "expected a number of seconds, 0 or more, not " + text;
    },
    "SECONDS");

// CLI11 takes "-1" for an unsigned option and wraps it round to a huge limit.
const CLI::Validator kCount(
    [](std::string& text) {
      // Allowing digits alone refuses signs, spaces and fractions before stoull sees them; stoull
      // itself would accept "-1" and wrap it.
      bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      if (digits) {
        try {
          // Called only for its exception on a number too large for unsigned long long; with 64
          // bits, 18446744073709551615 passes and 18446744073709551616 does not.
          std::stoull(text);
          return std::string();
        } catch (const std::exception&) {
        }
      }
      return "expected a whole number, 0 or more, not " + text;
    },
    "N");

}  // namespace

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& status) {
  CommandLine line;
  // The defaults must be in place before the options are declared, because capture_default_str
  // copies the current values into the help text. An option that is not given leaves its field as
  // set here.
  line.timeLimitSeconds = kDefaultTimeLimitSeconds;
  line.outputLimit = kDefaultOutputLimit;
  line.fileLimit = kDefaultFileLimit;
  CLI::App app{
      "Runs a DOS .COM program in an emulated real-mode PC, with the program's standard\n"
      "input and output on this process's stdin and stdout, byte for byte.\n"
      "Exit status: the program's return code, or for a stop of the runner's own 240\n"
      "(runner error), 241 (interrupt or function not provided), 242 (invalid opcode),\n"
      "243 (divide error), 244 (hlt), 245 (instruction limit), 246 (failure of the\n"
      "Unicorn engine), 247 (time limit), 248 (output limit), 249 (file limit), 250\n"
      "(stack overflow into the program); a stop always writes one \"dosrun:\" line to\n"
      "stderr.",
      "dosrun"};
  // The two literals are joined by the compiler, so DOSRUN_VERSION must be defined as a string
  // literal.
  app.set_version_flag("--version", "dosrun " DOSRUN_VERSION);
  // Both lines carry the "dosrun:" prefix, so that errors in the options look like the runner's
  // other messages on stderr.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "dosrun: " + std::string(error.what()) + "\ndosrun: run dosrun --help for the options\n";
  });
  app.add_option("program", line.program,
                 "The .COM file to run; \"prog\" finds prog.COM, in any case")
      ->required();
  app.add_option("arguments", line.arguments,
                 "The program's command tail: everything after the program, options included");
  // The check runs on a folder given on the command line, not on the default.
  app.add_option("-C,--dir", line.folder,
                 "Folder that the program's file functions see as drive C: (default: .)")
      ->check(CLI::ExistingDirectory);
  app.add_option("-l,--limit", line.instructionLimit,
                 "Stop the program after this many instructions (0: no limit; the time limit guards)")
      ->capture_default_str()
      ->check(kCount);
  app.add_option("--time-limit", line.timeLimitSeconds,
                 "Stop the program after this many seconds of wall-clock time; waiting for "
                 "typing at a terminal does not count (0: no limit)")
      ->capture_default_str()
      ->check(kSeconds);
  app.add_option("--output-limit", line.outputLimit,
                 "Stop the program before it writes more than this many bytes to stdout and "
                 "stderr together (0: no limit)")
      ->capture_default_str()
      ->check(kCount);
  app.add_option("--file-limit", line.fileLimit,
                 "Stop the program before it writes more than this many bytes to files, or "
                 "makes a file larger (0: no limit)")
      ->capture_default_str()
      ->check(kCount);
  app.add_flag("--host-time", line.hostClock,
               "Give the program the host's date, time and ticks (default: fixed "
               "2000-01-01 12:00:00.00)");
  app.add_flag("--lf", line.unixLineEnds,
               "Write the program's CR LF line ends to stdout and stderr as LF, for Unix "
               "pipelines (default: byte for byte)");
  app.add_flag("-t,--trace", line.trace,
               "Write every executed instruction (CS:IP, bytes, disassembly, registers) to "
               "stderr");
  app.add_option("--trace-file", line.traceFile, "Write the trace to this file instead");
  // The transformer replaces the word by its EngineKind before it is stored; a word outside the
  // map is a parse error. A new engine needs an entry here as well as in the help text.
  app.add_option("--engine", line.engine,
                 "The CPU that runs the program: own (the runner's core on cached blocks, default), "
                 "interp (the same core decoding each instruction afresh) or unicorn (the Unicorn "
                 "emulator, a reference to compare with)")
      ->transform(CLI::CheckedTransformer(std::map<std::string, EngineKind>{
          {"own", EngineKind::Own}, {"interp", EngineKind::Interp}, {"unicorn", EngineKind::Unicorn}}));
  app.add_option("--map", line.mapFile,
                 "Name the program's routines in the trace from this map file (lines of "
                 "ADDRESS SIZE KIND NAME)");
  app.add_option("--status-file", line.statusFile,
                 "At the end write \"exit N\" (the program's own return code) or \"stop N\" "
                 "(a stop of the runner's own, N the exit status) to this file");
  app.add_option("--debug-file", line.debugFile,
                 "Name the source line, subroutine and callers of a stop, and the line of each "
                 "trace line, from this ELF file of q7c -g (default: NAME.elf beside the "
                 "program, when it describes the program)");
  // Kept as text because it holds either "-" or a port. No check is attached, so a malformed port
  // is not refused by the parse.
  app.add_option("--gdb", line.gdb,
                 "Serve the run to gdb over its remote protocol, stopped before the first "
                 "instruction: on stdin and stdout with - (target remote | dosrun --gdb - "
                 "prog.com), else on 127.0.0.1 at this port (0: a free one, named on stderr); "
                 "no time or instruction limit unless given")
      ->type_name("PORT|-");
  app.add_option("--console", line.console,
                 "Under --gdb, write the program's output to this file (its input is then "
                 "empty); with --gdb - the program otherwise has the terminal, or stderr");
  // Everything after the first positional argument goes to the positionals, even if it looks like
  // an option. "dosrun -t prog.com" traces the run, while "dosrun prog.com -t" passes -t to the
  // program.
  app.positionals_at_end();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version by throwing as well; exit prints the text and returns 0
    // for them. Other codes of CLI11 are replaced by the runner's error status, so that they are
    // not taken for a program's return code.
    int shown = app.exit(error);
    status = shown == 0 ? 0 : kStatusRunnerError;
    return std::nullopt;
  }
  // Naming a trace file is enough to turn tracing on; -t need not be given too.
  if (!line.traceFile.empty()) line.trace = true;
  // These checks involve two options each, so they wait until the parse has filled all the fields,
  // whatever the order on the command line.
  if (!line.console.empty() && line.gdb.empty()) {
    std::cerr << "dosrun: --console needs --gdb\n";
    status = kStatusRunnerError;
    return std::nullopt;
  }
  if (!line.gdb.empty()) {
    // Own passes whether it is the default or was asked for by name.
    if (line.engine != EngineKind::Own) {
      std::cerr << "dosrun: --gdb runs on the own engine only\n";
      status = kStatusRunnerError;
      return std::nullopt;
    }
    // A person at the debugger takes time; the limits are for runaway programs.
    if (app.count("--limit") == 0) line.instructionLimit = 0;
    // Counting the option's uses, rather than comparing its value with the default, respects a
    // limit that was given as exactly the default. With --gdb and --time-limit 30 the limit stays
    // 30; with --gdb alone it becomes 0, no limit. The output and file limits stay in force under
    // the debugger.
    if (app.count("--time-limit") == 0) line.timeLimitSeconds = 0;
  }
  return line;
}

}  // namespace dosrun
