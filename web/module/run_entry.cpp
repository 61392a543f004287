// The page's runner, in a worker of its own: one call runs a .COM image as
// dosrun runs it with redirected input and output, on the runner's own
// interpreter, and gives its exit status; the output goes to the page as
// it is written.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "dosrun/run_program.h"
#include "dosrun/run_result.h"
#include "page_console.h"

namespace {

namespace fs = std::filesystem;
using emscripten::val;

// Drive C: of the program's file functions; emptied before each run.
constexpr const char* kDriveFolder = "/drive";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void WriteLine(PageConsole& console, const std::string& text) {
  std::string line = text + "\n";
  console.Write(dosrun::Stream::Err, std::vector<uint8_t>(line.begin(), line.end()));
}

// {status, exited}: the exit status dosrun gives, and whether the program
// ended by itself (dosrun's status file says "exit" then, "stop" else).
val Run(const val& image, const val& input, const std::string& name, double instructionLimit) {
  std::error_code ec;
  fs::remove_all(kDriveFolder, ec);
  fs::create_directories(kDriveFolder);

  dosrun::RunOptions options;
  options.image = emscripten::convertJSArrayToNumberVector<uint8_t>(image);
  options.programName = Upper(name);
  options.folder = kDriveFolder;
  options.engine = dosrun::EngineKind::Own;  // the interpreter: the browser runs no code made at run time
  if (instructionLimit > 0) options.instructionLimit = static_cast<uint64_t>(instructionLimit);
  PageConsole console(emscripten::convertJSArrayToNumberVector<uint8_t>(input));
  val result = val::object();
  try {
    dosrun::RunResult run = dosrun::RunProgram(options, console);
    if (std::string message = run.FaultMessage(); !message.empty()) WriteLine(console, message);
    result.set("status", run.ExitStatus());
    result.set("exited", run.reason == dosrun::StopReason::Exited);
  } catch (const std::exception& error) {
    WriteLine(console, std::string("dosrun: ") + error.what());
    result.set("status", dosrun::kStatusRunnerError);
    result.set("exited", false);
  }
  console.Flush();
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(q7_runner) { emscripten::function("run", &Run); }
