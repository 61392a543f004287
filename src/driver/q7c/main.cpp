// q7c: the compiler with the conventions of today's command-line tools.
// Reports go to standard error as file:line:col with the source line; the
// target is named after the source; nothing clears the screen or waits.
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "compiler/compiler.h"
#include "diagnostics/report.h"
#include "driver/target_file.h"
#include "driver/target_naming.h"
#include "libraries/inspection/library_inspection.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "driver/q7c/command_line.h"
#include "driver/q7c/debug_elf/from_result.h"
#include "driver/q7c/link_map.h"
#include "driver/q7c/listing.h"
#include "driver/q7c/search_setup.h"

namespace {

constexpr const char* kDefaultConfig = "q7x86.cfg";

// An error of the run after the compile, in the form the reports take.
void PrintError(const q7::DiagnosticOptions& options, const q7::CompileError& e) {
  if (options.ShowSource) std::cerr << q7::FormatSpotReport("q7c", "error", e.Message(), std::nullopt);
  else std::cerr << e.Report();
}

q7::FileNames NamesFor(const q7c::Request& request) {
  q7::FileNames names;
  names.Source = request.Source;
  if (request.Output) {
    names.TargetName = *request.Output;
    names.TargetTyped = true;
  } else {
    names.TargetName = q7c::TargetStemBeside(request.Source);
    names.LowerCaseExtension = true;
  }
  return names;
}

std::string FoldedPath(const std::string& dosPath, std::error_code& ec) {
  std::string path =
      std::filesystem::weakly_canonical(std::filesystem::absolute(q7::platform::ResolveDosPath(dosPath).value_or(dosPath), ec), ec).string();
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

// True when both names reach one regular file. A name not yet written is
// looked up as DOS does, ignoring case, when it is written; a device such as
// /dev/null takes any number of outputs.
bool NameSameFile(const std::string& first, const std::string& second) {
  std::error_code ec;
  const auto firstHost = q7::platform::ResolveDosPath(first), secondHost = q7::platform::ResolveDosPath(second);
  if (firstHost && secondHost) {
    return std::filesystem::is_regular_file(*firstHost, ec) && q7::platform::IsSameExistingFile(first, second);
  }
  const std::string a = FoldedPath(first, ec), b = FoldedPath(second, ec);
  return !ec && a == b;
}

// A listing or map written over the target, or over the other one, would
// leave a file that is not what its name promises.
void RefuseSharedOutputs(const q7c::Request& request, const std::string& target,
                         const std::optional<std::string>& debugFile) {
  std::vector<std::string> outputs{target};
  for (const auto& report : {debugFile, request.ListingFile, request.MapFile}) {
    if (!report) continue;
    for (const std::string& earlier : outputs) {
      if (NameSameFile(*report, earlier))
        throw q7::CompileError("cannot write two outputs to " + *report, std::nullopt);
    }
    outputs.push_back(*report);
  }
}

// Writes a report file that was asked for; a failure is an error of the run.
void WriteReport(const std::string& file, const std::string& text, const std::vector<q7::InputFile>& inputs) {
  q7::RefuseOverwritingInputs(file, inputs);
  if (!q7::platform::WriteFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end())))
    throw q7::CompileError("cannot write " + file, std::nullopt);
}

// The program's ELF file for a debugger, beside the target.
void WriteDebugFile(const std::string& file, const q7::compiler::Result& result,
                    const std::vector<q7::InputFile>& inputs) {
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  const std::vector<uint8_t> elf = q7c::debug::WriteElf(q7c::debug::FromResult(result, folder, "q7c " Q7_VERSION));
  q7::RefuseOverwritingInputs(file, inputs);
  if (!q7::platform::WriteFileAtomically(file, elf)) throw q7::CompileError("cannot write " + file, std::nullopt);
}

int Compile(const q7c::Request& request) {
  q7::compiler::Request compile;
  compile.Diagnostics.ShowSource = !request.ClassicDiagnostics;
  compile.Diagnostics.Program = "q7c";
  compile.Diagnostics.Enabled = request.Warnings;
  compile.Diagnostics.RefuseTraps = true;
  compile.Search.ModuleDirs = request.ModuleDirs;
  compile.Search.LibraryDirs = request.LibraryDirs;
  compile.Search.ConfigFile = request.ConfigFile.value_or(kDefaultConfig);
  compile.Search.ConfigRequired = request.ConfigFile.has_value();
  // Modules are sources: only the installed compiled libraries are searched.
  compile.Search.FallbackLibraryDirs = q7c::InstalledLibraryDirs();
  compile.NameMissingSource = true;
  const q7lib::LibraryInspection inspection;
  compile.LibraryCheck = &inspection;
  compile.Want = {.Symbols = request.DebugInfo, .Lines = request.ListingFile.has_value() || request.DebugInfo};
  q7::platform::HostFiles files;
  compile.Files = &files;
  const q7::FileNames names = NamesFor(request);
  compile.Source = names.Source;
  const q7::compiler::Result result = q7::compiler::Compile(compile);
  bool warned = false;
  for (const auto& diagnostic : result.Diagnostics) {
    std::cerr << q7::compiler::ReportText(diagnostic, compile.Diagnostics);
    warned = warned || diagnostic.Severity == q7::Severity::Warning;
  }
  if (!result.Ok) return 1;
  // Under -Werror a warning fails the run before any file is written.
  if (request.WarningsAreErrors && warned) {
    PrintError(compile.Diagnostics, q7::CompileError("warnings treated as errors (-Werror)", std::nullopt));
    return 1;
  }
  try {
    const std::string target = names.Target(result.Kind);
    std::optional<std::string> debugFile;
    if (request.DebugInfo) {
      if (result.Kind != q7::TargetKind::Module) throw q7::CompileError("-g is for programs, not libraries", std::nullopt);
      debugFile = std::filesystem::path(target).replace_extension(".elf").string();
    }
    RefuseSharedOutputs(request, target, debugFile);
    // The listing and the map first: a run that fails for them changes no
    // file, and leaves no new target that make would take for up to date.
    const std::vector<q7::InputFile> inputs = q7::InputsOf(result);
    if (request.ListingFile) WriteReport(*request.ListingFile, q7c::Listing(result, files), inputs);
    if (request.MapFile) WriteReport(*request.MapFile, q7c::LinkMap(result.Placements), inputs);
    if (debugFile) WriteDebugFile(*debugFile, result, inputs);
    q7::WriteTarget(result.Image, names.Target(result.Kind), inputs, &files.Listings());
  } catch (const q7::CompileError& e) {
    PrintError(compile.Diagnostics, e);
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "q7c: error: (system error) " << e.what() << "\n";
    return 1;
  }
  std::cerr.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = q7c::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!parsed.request) return parsed.status;
  return Compile(*parsed.request);
}
