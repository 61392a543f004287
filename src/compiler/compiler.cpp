#include "compiler/compiler.h"

#include <exception>
#include <memory>
#include <sstream>

#include "compiler/collecting_sink.h"
#include "compiler/library_hazards.h"
#include "compiler/line_recorder.h"
#include "compiler/placements.h"
#include "compiler/read_config.h"
#include "compiler/symbol_recorder.h"
#include "parser/compile_source.h"
#include "parser/context.h"

namespace q7::compiler {
namespace {

// The search list the compiler reads: the given folders first, then the
// configuration's list, then the fallback ones.
std::string SearchList(const std::vector<std::string>& first, const std::string& configured,
                       const std::vector<std::string>& fallback) {
  std::string list;
  auto add = [&list](const std::string& dirs) {
    if (dirs.empty()) return;  // an empty entry would mean the root folder
    if (!list.empty()) list += ';';
    list += dirs;
  };
  for (const std::string& dir : first) add(dir);
  add(configured);
  for (const std::string& dir : fallback) add(dir);
  return list;
}

// Reads the configuration file into the context's search paths; throws as
// ReadConfig does, and for a required file that does not exist.
void SetSearchPaths(Context& ctx, const SearchSettings& search) {
  if (search.ConfigFile) {
    if (search.ConfigRequired && !ctx.Files->IsRegularFile(*search.ConfigFile))
      throw CompileError("cannot read configuration " + *search.ConfigFile, std::nullopt);
    ReadConfig(ctx, *search.ConfigFile);
  }
  ctx.ModulePath = SearchList(search.ModuleDirs, ctx.ModulePath, {});
  ctx.LibraryPath = SearchList(search.LibraryDirs, ctx.LibraryPath, search.FallbackLibraryDirs);
}

// Every source file the compile read, the main one and those it used.
std::vector<std::string> SourcesRead(const Context& ctx, const std::string& mainSource) {
  std::vector<std::string> sources{mainSource};
  if (!ctx.CompiledFiles) return sources;
  for (const auto& head : ctx.CompiledFiles->Buckets) {
    for (const q7::Symbol* file = head.get(); file; file = file->Chain.get()) sources.push_back(file->Ident.str());
  }
  return sources;
}

compiler::Diagnostic ErrorOf(DiagnosticOrigin origin, std::string message) {
  compiler::Diagnostic error;
  error.Origin = origin;
  error.Message = std::move(message);
  return error;
}

// One compile in its own context; the result is filled whatever happens.
class Run {
 public:
  Run(const Request& request, Result& result)
      : request_(request), result_(result), ctx_(discarded_, request.Files), sink_(ctx_.Report, result.Diagnostics) {
    ctx_.Report.Options = request.Diagnostics;
    ctx_.Report.Sink = &sink_;
  }

  void Compile() {
    try {
      StartUp(ctx_);
      SetSearchPaths(ctx_, request_.Search);
      if (request_.NameMissingSource && !ctx_.Files->IsRegularFile(request_.Source))
        throw CompileError(request_.Source + ": can'nt open text", std::nullopt);
      Observe();
      result_.HeapFreeAtStart = ctx_.Heap.Free();
      const CompiledImage image = CompileProgram(ctx_, request_.Source);
      if (hazards_) hazards_->WarnOfLinkedHazards(ctx_);
      result_.Image.assign(image.Bytes.begin(), image.Bytes.end());
      result_.Kind = image.Kind;
      result_.Ok = true;
    } catch (const ConfigError& e) {
      result_.Diagnostics.push_back(
          ErrorOf(DiagnosticOrigin::Configuration, std::string(e.what()) + " \"" + e.Key() + "\""));
    } catch (const CompileError& e) {
      result_.Diagnostics.push_back(Resolved(ctx_.Report, e.AsDiagnostic()));
    } catch (const std::exception& e) {
      result_.Diagnostics.push_back(ErrorOf(DiagnosticOrigin::System, std::string("(system error) ") + e.what()));
    }
    Finish();
    if (request_.Inspect) request_.Inspect(ctx_, result_);
  }

 private:
  void Observe() {
    const bool placements = request_.Want.Symbols || request_.LibraryCheck;
    if (placements) ctx_.Code->KeepRoutineCopies();  // for the placements and the check of linked copies
    if (request_.Want.Symbols) {
      symbols_ = std::make_unique<SymbolRecorder>(ctx_);
      ctx_.Observer = symbols_.get();
    }
    if (request_.Want.Lines) lines_ = std::make_unique<LineRecorder>(ctx_);
    if (request_.LibraryCheck) {
      hazards_ = std::make_unique<LibraryHazardWatch>(*request_.LibraryCheck);
      ctx_.Libraries.OnLoaded = [this](const std::string& path, const std::vector<uint8_t>& bytes) {
        hazards_->Loaded(ctx_, path, bytes);
      };
    }
  }

  // What the compile learned, also when it failed part way.
  void Finish() {
    result_.HeapFreeAtEnd = ctx_.Heap.Free();
    result_.SourcesRead = SourcesRead(ctx_, request_.Source);
    for (const auto& library : ctx_.Libraries.Loaded) {
      result_.LibrariesRead.push_back(library->Path);
      if (request_.Want.Symbols)
        result_.Libraries.push_back({library->Ident, ctx_.Files->Resolve(library->Path).value_or(library->Path)});
    }
    result_.ConfigRead = ctx_.ConfigRead;
    if (!ctx_.Code) return;
    result_.LoadAddress = ctx_.Code->Base();
    if (request_.Want.Symbols || request_.LibraryCheck) result_.Placements = PlacementsOf(ctx_);
    if (symbols_) symbols_->Finish(result_);
    if (lines_) result_.Lines = lines_->Table(ctx_.Code->View(), ctx_.Code->Base());
  }

  const Request& request_;
  Result& result_;
  std::ostringstream discarded_;  // warnings go to the sink, nothing else is printed
  Context ctx_;  // on the request's files, or the host's
  CollectingSink sink_;
  std::unique_ptr<SymbolRecorder> symbols_;
  std::unique_ptr<LineRecorder> lines_;
  std::unique_ptr<LibraryHazardWatch> hazards_;
};

}  // namespace

Result Compile(const Request& request) {
  Result result;
  Run(request, result).Compile();
  return result;
}

std::optional<Diagnostic> CheckConfiguration(const Request& request) {
  std::ostringstream discarded;
  Context ctx(discarded, request.Files);
  try {
    SetSearchPaths(ctx, request.Search);
  } catch (const ConfigError& e) {
    return ErrorOf(DiagnosticOrigin::Configuration, std::string(e.what()) + " \"" + e.Key() + "\"");
  } catch (const CompileError& e) {
    return ErrorOf(DiagnosticOrigin::Source, e.Message());
  }
  return std::nullopt;
}

}  // namespace q7::compiler
