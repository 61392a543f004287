// q7c: the compiler with the conventions of today's command-line tools.
// Reports go to standard error as file:line:col with the source line; the
// target is named after the source; nothing clears the screen or waits.
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "diagnostics/report.h"
#include "driver/compilation.h"
#include "parser/context.h"
#include "driver/read_config.h"
#include "platform/files.h"
#include "driver/q7c/command_line.h"
#include "driver/q7c/library_hazards.h"
#include "driver/q7c/link_map.h"
#include "driver/q7c/listing.h"
#include "driver/q7c/search_setup.h"

namespace {

constexpr const char* kDefaultConfig = "q7x86.cfg";

void PrintError(const q7::Context& ctx, const q7::CompileError& e) {
  if (ctx.Report.Options.ShowSource) {
    std::cerr << q7::FormatSpotReport("q7c", "error", e.Message(), ctx.Report.Spot(e.Mark()));
  } else {
    std::cerr << e.Report();
  }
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
void RefuseSharedOutputs(const q7c::Request& request, const std::string& target) {
  std::vector<std::string> outputs{target};
  for (const auto& report : {request.ListingFile, request.MapFile}) {
    if (!report) continue;
    for (const std::string& earlier : outputs) {
      if (NameSameFile(*report, earlier))
        throw q7::CompileError("cannot write two outputs to " + *report, std::nullopt);
    }
    outputs.push_back(*report);
  }
}

// Writes a report file that was asked for; a failure is an error of the run.
void WriteReport(const std::string& file, const std::string& text) {
  if (!q7::platform::WriteFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end())))
    throw q7::CompileError("cannot write " + file, std::nullopt);
}

int Compile(const q7c::Request& request) {
  q7::Context ctx(std::cerr);
  ctx.Report.Options.ShowSource = !request.ClassicDiagnostics;
  ctx.Report.Options.Program = "q7c";
  ctx.Report.Options.Enabled = request.Warnings;
  try {
    q7::StartUp(ctx);
    ctx.Code->KeepRoutineCopies();  // for the link map and the check of linked copies
    const std::string config = request.ConfigFile.value_or(kDefaultConfig);
    if (request.ConfigFile && !q7::platform::IsExistingRegularFile(config))
      throw q7::CompileError("cannot read configuration " + config, std::nullopt);
    q7::ReadConfig(ctx, config);
    const auto installed = q7c::InstalledLibraryDirs();
    // Modules are sources: only the installed compiled libraries are searched.
    ctx.ModulePath = q7c::SearchList(request.ModuleDirs, ctx.ModulePath, {});
    ctx.LibraryPath = q7c::SearchList(request.LibraryDirs, ctx.LibraryPath, installed);
    if (!q7::platform::IsExistingRegularFile(request.Source))
      throw q7::CompileError(request.Source + ": can'nt open text", std::nullopt);

    q7c::LibraryHazardWatch hazards;
    ctx.Libraries.OnLoaded = [&ctx, &hazards](const std::string& path, const std::vector<uint8_t>& bytes) {
      hazards.Loaded(ctx, path, bytes);
    };
    std::unique_ptr<q7c::ListingRecorder> listing;
    if (request.ListingFile) listing = std::make_unique<q7c::ListingRecorder>(ctx);
    q7::Compilation compilation(ctx, q7::ScreenClear::Never);
    const q7::FileNames names = NamesFor(request);
    const q7::CompiledImage image = compilation.Compile(names);
    hazards.WarnOfLinkedHazards(ctx);
    RefuseSharedOutputs(request, names.Target(ctx.stmt.Target));
    for (const auto& report : {request.ListingFile, request.MapFile}) {
      if (report) compilation.RefuseOverwritingInputs(names, *report);
    }
    // The listing and the map first: a run that fails for them changes no
    // file, and leaves no new target that make would take for up to date.
    if (listing) WriteReport(*request.ListingFile, listing->Text(ctx.Code->Image(), ctx.Code->Base()));
    if (request.MapFile) WriteReport(*request.MapFile, q7c::LinkMap(ctx));
    compilation.WriteTarget(names, image);
  } catch (const q7::ConfigError& e) {
    std::cerr << "q7c: error: " << e.what() << " \"" << e.Key() << "\"\n";
    return 1;
  } catch (const q7::CompileError& e) {
    PrintError(ctx, e);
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
