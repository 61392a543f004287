// The page's compiler: one call compiles a source text through the front
// door as q7c does, the source and the standard library held in memory,
// and gives the image, the reports, the listing and the map to the page.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "diagnostics/warning_kinds.h"
#include "driver/q7c/link_map.h"
#include "driver/q7c/listing.h"
#include "platform/memory_files.h"

namespace {

using emscripten::val;

// The standard library, embedded in the module's own file system at build
// time, and the folder the compile finds it in.
constexpr const char* kEmbeddedLibrary = "/lib/std.LIB";
constexpr const char* kLibraryFolder = "lib";

const std::vector<uint8_t>& StandardLibrary() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream file(kEmbeddedLibrary, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return bytes;
}

// q7c's reports and its default warnings.
q7::DiagnosticOptions Q7cDiagnostics() {
  q7::DiagnosticOptions options;
  options.ShowSource = true;
  options.Program = "q7c";
  for (const q7::WarningInfo& info : q7::kWarnings) {
    options.Enabled.set(static_cast<std::size_t>(info.kind), info.onByDefault);
  }
  return options;
}

val Diagnostics(const q7::compiler::Result& result) {
  val list = val::array();
  for (const q7::compiler::Diagnostic& d : result.Diagnostics) {
    val item = val::object();
    item.set("line", d.Line);
    item.set("column", d.Column);
    item.set("severity", d.Severity == q7::Severity::Error ? "error" : "warning");
    item.set("warning", d.Warning);
    item.set("message", d.Message);
    list.call<void>("push", item);
  }
  return list;
}

val Compile(const std::string& source, const std::string& name) {
  q7::platform::MemoryFiles files;
  files.Set(name, source);
  files.Set(std::string(kLibraryFolder) + "/std.LIB", StandardLibrary());

  q7::compiler::Request request;
  request.Source = name;
  request.Files = &files;
  request.Diagnostics = Q7cDiagnostics();
  request.Search.ConfigFile = std::nullopt;
  request.Search.FallbackLibraryDirs = {kLibraryFolder};
  request.NameMissingSource = true;
  request.Want = {.Symbols = true, .Lines = true};  // the placements come with the symbols
  const q7::compiler::Result result = q7::compiler::Compile(request);

  val out = val::object();
  out.set("ok", result.Ok);
  out.set("diagnostics", Diagnostics(result));
  std::string reports;
  for (const auto& d : result.Diagnostics) reports += q7::compiler::ReportText(d, request.Diagnostics);
  out.set("reports", reports);
  // A copy: a view into the module's memory would change under the page.
  const std::vector<uint8_t> image = result.Ok ? result.Image : std::vector<uint8_t>{};
  out.set("image", val::global("Uint8Array").new_(val(emscripten::typed_memory_view(image.size(), image.data()))));
  out.set("kind", result.Kind == q7::TargetKind::Library ? "lib" : "com");
  out.set("listing", result.Ok ? q7c::Listing(result, files) : std::string());
  out.set("map", result.Ok ? q7c::LinkMap(result.Placements) : std::string());
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(q7_compiler) { emscripten::function("compile", &Compile); }
