// dosrun: runs one DOS .COM program headless; see ParseCommandLine and the
// README for the options and exit statuses.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "dosrun/command_line.h"
#include "dosrun/host_console.h"
#include "dosrun/loader.h"
#include "dosrun/run_program.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The program file as named, or else its case-insensitive match in the
// same folder, as DOS would find "hello.com" written as HELLO.COM.
fs::path FindProgram(const fs::path& named) {
  std::error_code ec;
  if (fs::exists(named, ec)) return named;
  fs::path folder = named.has_parent_path() ? named.parent_path() : fs::path(".");
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (Upper(entry.path().filename().string()) == Upper(named.filename().string())) {
      return entry.path();
    }
  }
  return named;
}

int RunnerError(const std::string& message) {
  std::cerr << "dosrun: " << message << '\n';
  return dosrun::kStatusRunnerError;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  std::optional<dosrun::CommandLine> line = dosrun::ParseCommandLine(argc, argv, status);
  if (!line) return status;

  fs::path programPath = FindProgram(line->program);
  std::ifstream file(programPath, std::ios::binary);
  if (!file || fs::is_directory(programPath)) {
    return RunnerError("cannot read the program " + line->program);
  }
  dosrun::RunOptions options;
  options.image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  options.programName = Upper(programPath.filename().string());
  options.arguments = line->arguments;
  options.folder = line->folder;
  options.instructionLimit = line->instructionLimit == 0 ? UINT64_MAX : line->instructionLimit;
  options.hostClock = line->hostClock;
  options.engine = line->engine;

  std::ofstream traceFile;
  if (!line->traceFile.empty()) {
    traceFile.open(line->traceFile, std::ios::binary | std::ios::trunc);
    if (!traceFile) return RunnerError("cannot write the trace file " + line->traceFile);
    options.trace = &traceFile;
  } else if (line->trace) {
    options.trace = &std::cerr;
  }

  dosrun::HostConsole console;
  try {
    dosrun::RunResult result = dosrun::RunProgram(options, console);
    std::string message = result.FaultMessage();
    if (!message.empty()) {
      message += '\n';
      console.Write(dosrun::Stream::Err, std::vector<uint8_t>(message.begin(), message.end()));
    }
    return result.ExitStatus();
  } catch (const dosrun::LoadError& error) {
    console.Flush();
    return RunnerError(error.what());
  } catch (const std::exception& error) {
    console.Flush();
    return RunnerError(error.what());
  }
}
