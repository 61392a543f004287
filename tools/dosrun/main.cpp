// dosrun: runs one DOS .COM program headless; see ParseCommandLine and
// docs/tools.md for the options and exit statuses.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dosrun/command_line.h"
#include "dosrun/crash_guard.h"
#include "dosrun/gdb_connection.h"
#include "dosrun/gdb_packets.h"
#include "dosrun/gdb_stub.h"
#include "dosrun/host_console.h"
#include "dosrun/loader.h"
#include "dosrun/memory_layout.h"
#include "dosrun/program_file.h"
#include "dosrun/run_program.h"
#include "dosrun/source_places.h"
#include "dosrun/symbol_map.h"
#include "dosrun/unix_line_ends.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Callers tell the program's own status from a stop of the runner's by the
// status file, since a program may return 240-249 too. A caller that asked
// for the file relies on it, so failing to write it is a runner error.
int WriteStatusFile(const std::string& file, bool exited, int status) {
  if (file.empty()) return status;
  std::string text = (exited ? "exit " : "stop ") + std::to_string(status) + "\n";
  if (!q7::platform::WriteFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end()))) {
    std::cerr << "dosrun: cannot write the status file " << file << '\n';
    return dosrun::kStatusRunnerError;
  }
  return status;
}

// NAME.elf beside the program, found as DOS finds names; one that is not
// of this program (an older build) or not readable is passed over.
std::optional<dosrun::SourcePlaces> DebugFileBeside(const fs::path& program, const std::vector<uint8_t>& image) {
  fs::path beside = program;
  beside.replace_extension(".elf");
  std::optional<std::string> found = q7::platform::ResolveDosPath(beside.string());
  if (!found) return std::nullopt;
  try {
    dosrun::SourcePlaces places = dosrun::SourcePlaces::Load(*found);
    if (places.Describes(image)) return places;
  } catch (const dosrun::DebugFileError&) {
  }
  return std::nullopt;
}

int RunnerStop(const dosrun::CommandLine& line, const std::string& message,
               int status = dosrun::kStatusRunnerError) {
  std::cerr << "dosrun: " << message << '\n';
  return WriteStatusFile(line.statusFile, false, status);
}

int Run(const dosrun::CommandLine& line) {
  fs::path programPath;
  try {
    programPath = dosrun::FindProgram(line.program);
  } catch (const dosrun::ProgramLookupError& error) {
    return RunnerStop(line, error.what());
  }
  std::ifstream file(programPath, std::ios::binary);
  if (!file) return RunnerStop(line, "cannot read the program " + line.program);
  dosrun::RunOptions options;
  // One byte more than fits is enough for the loader to refuse a huge file.
  options.image.resize(dosrun::kMaxComImageSize + 1);
  file.read(reinterpret_cast<char*>(options.image.data()),
            static_cast<std::streamsize>(options.image.size()));
  options.image.resize(static_cast<size_t>(file.gcount()));
  options.programName = Upper(programPath.filename().string());
  options.arguments = line.arguments;
  options.folder = line.folder;
  options.instructionLimit = line.instructionLimit == 0 ? dosrun::kNoInstructionLimit : line.instructionLimit;
  options.timeLimitSeconds = line.timeLimitSeconds;
  options.outputLimit = line.outputLimit;
  options.fileLimit = line.fileLimit;
  options.hostClock = line.hostClock;
  options.engine = line.engine;

  std::optional<dosrun::SymbolMap> symbols;
  if (!line.mapFile.empty()) {
    try {
      symbols = dosrun::SymbolMap::Load(
          q7::platform::ResolveDosPath(line.mapFile).value_or(line.mapFile));
    } catch (const dosrun::MapError& error) {
      return RunnerStop(line, error.what());
    }
    options.symbols = &*symbols;
  }
  std::optional<dosrun::SourcePlaces> places;
  if (!line.debugFile.empty()) {
    try {
      places = dosrun::SourcePlaces::Load(q7::platform::ResolveDosPath(line.debugFile).value_or(line.debugFile));
    } catch (const dosrun::DebugFileError& error) {
      return RunnerStop(line, error.what());
    }
    if (!places->Describes(options.image))
      return RunnerStop(line, "the debug file " + line.debugFile + " is not of " + line.program);
  } else {
    places = DebugFileBeside(programPath, options.image);
  }
  if (places) options.places = &*places;
  std::ofstream traceFile;
  if (!line.traceFile.empty()) {
    traceFile.open(line.traceFile, std::ios::binary | std::ios::trunc);
    if (!traceFile) return RunnerStop(line, "cannot write the trace file " + line.traceFile);
    options.trace = &traceFile;
  } else if (line.trace) {
    options.trace = &std::cerr;
  }

  std::optional<dosrun::gdb::Connection> connection;
  if (!line.gdb.empty()) {
    try {
      connection = dosrun::gdb::OpenConnection(line.gdb, line.console);
    } catch (const dosrun::gdb::ConnectionError& error) {
      return RunnerStop(line, error.what());
    }
  }
  std::optional<dosrun::gdb::PacketChannel> channel;
  std::optional<dosrun::gdb::Stub> stub;
  if (connection) {
    channel.emplace(connection->in, connection->out);
    stub.emplace(*channel);
    options.debugger = &*stub;
  }

  dosrun::HostConsole host;
  dosrun::UnixLineEnds unixLineEnds(host);
  dosrun::Console& console = line.unixLineEnds ? static_cast<dosrun::Console&>(unixLineEnds) : host;
  try {
    dosrun::RunResult result = dosrun::RunProgram(options, console);
    std::string message = result.FaultMessage();
    if (!message.empty()) {
      message += '\n';
      console.Write(dosrun::Stream::Err, std::vector<uint8_t>(message.begin(), message.end()));
    }
    if (stub) {
      console.Flush();
      stub->Finish(result);
    }
    // A trace asked for and lost (a full device, say) is no success.
    if (options.trace != nullptr && !options.trace->flush()) {
      return RunnerStop(line, line.traceFile.empty()
                                  ? "cannot write the trace to standard error"
                                  : "cannot write the trace file " + line.traceFile);
    }
    return WriteStatusFile(line.statusFile, result.reason == dosrun::StopReason::Exited,
                           result.ExitStatus());
  } catch (const std::exception& error) {
    try {
      console.Flush();
    } catch (const std::exception&) {
      // The error below is the one to report.
    }
    return RunnerStop(line, error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  std::optional<dosrun::CommandLine> line = dosrun::ParseCommandLine(argc, argv, status);
  if (!line) return status;
  // A closed pipe on stdout is a failed write to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  return dosrun::RunGuarded([&] { return Run(*line); },
                            [&](const std::string& signal) {
                              return RunnerStop(*line, "the CPU emulator crashed (" + signal + ")",
                                                dosrun::ExitStatusFor(
                                                    dosrun::StopReason::MachineError));
                            });
}
