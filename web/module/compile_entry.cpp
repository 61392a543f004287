// The page's compiler: one call compiles a source text as q7c would, with
// the standard library at hand, and gives the image, the reports, the
// listing and the map to the page's script.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "driver/compilation.h"
#include "driver/q7c/link_map.h"
#include "driver/q7c/listing.h"
#include "driver/q7c/search_setup.h"
#include "parser/context.h"

namespace {

namespace fs = std::filesystem;
using emscripten::val;

// Where the page's source is put for the compile, and where the standard
// library is embedded.
constexpr const char* kSourceFolder = "/source";
constexpr const char* kLibraryFolder = "/lib";

struct Diagnostic {
  uint32_t line = 0;
  uint32_t column = 0;
  std::string severity;
  std::string message;
};

struct Outcome {
  bool ok = false;
  std::vector<Diagnostic> diagnostics;
  std::vector<uint8_t> image;
  std::string kind;  // "com" or "lib"
  std::string listing;
  std::string map;
  std::string reports;  // as q7c prints them
};

// The page's source alone in its folder: a file of an earlier compile must
// not be found by a USE of this one.
std::string PutSource(const std::string& name, const std::string& source) {
  std::error_code ec;
  fs::remove_all(kSourceFolder, ec);
  fs::create_directories(kSourceFolder);
  fs::current_path(kSourceFolder);
  std::ofstream(name, std::ios::binary) << source;
  return name;
}

// q7c's reports are "file:line:col: severity: message" lines, each
// followed by the source line and a caret.
void CollectReports(const std::string& text, std::vector<Diagnostic>& into) {
  static const std::regex kHead(R"(^[^:\n]*:(\d+):(\d+): (warning|error): (.*)$)");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, kHead)) {
      into.push_back({static_cast<uint32_t>(std::stoul(m[1])), static_cast<uint32_t>(std::stoul(m[2])), m[3],
                      m[4]});
    }
  }
}

Outcome CompileSource(const std::string& source, const std::string& name) {
  Outcome outcome;
  std::ostringstream reports;
  q7::Context ctx(reports);
  ctx.Report.Options.ShowSource = true;
  ctx.Report.Options.Program = "q7c";
  ctx.Report.Options.Enabled.set();
  ctx.Report.Options.Enabled.reset(static_cast<std::size_t>(q7::WarningKind::ForwardCall));
  try {
    q7::StartUp(ctx);
    ctx.Code->KeepRoutineCopies();
    ctx.LibraryPath = kLibraryFolder;
    q7::FileNames names;
    names.Source = PutSource(name, source);
    names.TargetName = q7c::TargetStemBeside(names.Source);
    names.LowerCaseExtension = true;
    q7c::ListingRecorder listing(ctx);
    q7::Compilation compilation(ctx, q7::ScreenClear::Never);
    const q7::CompiledImage image = compilation.Compile(names);
    outcome.image.assign(image.Bytes.begin(), image.Bytes.end());
    outcome.kind = image.Kind == q7::TargetKind::Library ? "lib" : "com";
    outcome.listing = listing.Text(ctx.Code->Image(), ctx.Code->Base());
    outcome.map = q7c::LinkMap(ctx);
    outcome.ok = true;
  } catch (const q7::CompileError& e) {
    if (auto spot = ctx.Report.Spot(e.Mark())) {
      reports << q7::FormatSpotReport("q7c", "error", e.Message(), spot);
    } else {
      reports << e.Report();
      Diagnostic d{0, 0, "error", e.Message()};
      if (e.Where()) d.line = e.Where()->line, d.column = e.Where()->column;
      outcome.diagnostics.push_back(d);
    }
  } catch (const std::exception& e) {
    reports << "q7c: error: (system error) " << e.what() << "\n";
    outcome.diagnostics.push_back({0, 0, "error", std::string("(system error) ") + e.what()});
  }
  outcome.reports = reports.str();
  std::vector<Diagnostic> parsed;
  CollectReports(outcome.reports, parsed);
  parsed.insert(parsed.end(), outcome.diagnostics.begin(), outcome.diagnostics.end());
  outcome.diagnostics = std::move(parsed);
  return outcome;
}

val Compile(const std::string& source, const std::string& name) {
  Outcome outcome = CompileSource(source, name);
  val result = val::object();
  result.set("ok", outcome.ok);
  val diagnostics = val::array();
  for (const Diagnostic& d : outcome.diagnostics) {
    val item = val::object();
    item.set("line", d.line);
    item.set("column", d.column);
    item.set("severity", d.severity);
    item.set("message", d.message);
    diagnostics.call<void>("push", item);
  }
  result.set("diagnostics", diagnostics);
  // A copy: the view into the module's memory would change under the page.
  val view(emscripten::typed_memory_view(outcome.image.size(), outcome.image.data()));
  result.set("image", val::global("Uint8Array").new_(view));
  result.set("kind", outcome.kind);
  result.set("listing", outcome.listing);
  result.set("map", outcome.map);
  result.set("reports", outcome.reports);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(q7_compiler) { emscripten::function("compile", &Compile); }
