#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "diagnostics/report.h"
#include "driver/memory_report.h"
#include "driver/target_file.h"
#include "driver/target_naming.h"
#include "driver/usage.h"
#include "platform/console.h"
#include "platform/host_files.h"

namespace {

// Prints the reports; a compile that failed on a source waits for a key,
// as the classic compiler did on a terminal.
int Failed(const q7::compiler::Result& result, const q7::compiler::Request& request) {
  for (const auto& diagnostic : result.Diagnostics)
    std::cout << q7::compiler::ReportText(diagnostic, request.Diagnostics);
  std::cout << std::flush;
  if (!result.Diagnostics.empty() && result.Diagnostics.back().Origin == q7::compiler::DiagnosticOrigin::Source)
    q7::platform::WaitForKeyIfTerminal();
  return 1;
}

int CompileAndWrite(const std::vector<std::string>& args, q7::compiler::Request& request) {
  // The configuration is read before the screen is cleared: an error in it
  // is shown on what the screen held.
  if (auto error = q7::compiler::CheckConfiguration(request)) {
    std::cout << q7::compiler::ReportText(*error, request.Diagnostics) << std::flush;
    return 1;
  }
  if (args.empty()) {
    q7::ShowUsage(std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  q7::platform::ClearScreenIfTerminal(std::cout);
  const q7::FileNames names = q7::NameFiles(args.at(0), args.size() >= 2 ? std::optional(args[1]) : std::nullopt);
  q7::platform::HostFiles files;
  request.Source = names.Source;
  request.Files = &files;
  const q7::compiler::Result result = q7::compiler::Compile(request);
  if (!result.Ok) return Failed(result, request);
  for (const auto& warning : result.Diagnostics) std::cout << q7::compiler::ReportText(warning, request.Diagnostics);
  try {
    q7::WriteTarget(result.Image, names.Target(result.Kind), q7::InputsOf(result), &files.Listings());
  } catch (const q7::CompileError& e) {
    std::cout << e.Report() << std::flush;
    q7::platform::WaitForKeyIfTerminal();
    return 1;
  }
  std::cout << q7::MemoryReportLine(result.HeapFreeAtStart, result.HeapFreeAtEnd);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

// The only place that prints an error, waits for a key and ends the program.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  q7::compiler::Request request;  // the classic defaults: q7x86.cfg here, run's reports
  request.Want = {.Symbols = false, .Lines = false};
  try {
    return CompileAndWrite(args, request);
  } catch (const std::exception& e) {
    std::cout << q7::FormatReport(q7::kErrorMarker, std::string("(system error) ") + e.what(), std::nullopt)
              << std::flush;
    return 1;
  }
}
