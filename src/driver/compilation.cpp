#include "driver/compilation.h"

#include <optional>
#include <ostream>

#include "driver/memory_report.h"
#include "driver/target_file.h"
#include "driver/target_naming.h"
#include "platform/console.h"
#include "parser/compile_source.h"
#include "parser/context.h"

namespace q7 {
namespace {

// Every source file the compile read, the main one and those it used: the
// target may replace none of them.
std::vector<std::string> SourcesRead(const Context& ctx, const std::string& mainSource) {
  std::vector<std::string> sources{mainSource};
  for (const auto& head : ctx.CompiledFiles->Buckets) {
    for (const Symbol* file = head.get(); file; file = file->Chain.get()) sources.push_back(file->Ident.str());
  }
  return sources;
}

}  // namespace

Compilation::Compilation(Context& ctx, ScreenClear clear) : ctx_(ctx) {
  if (clear == ScreenClear::IfTerminal) platform::ClearScreenIfTerminal(*ctx_.Out);
  startFree_ = ctx_.Heap.Free();
}

void Compilation::Run(const std::vector<std::string>& args) {
  std::optional<std::string> targetArg;
  if (args.size() >= 2) targetArg = args[1];
  Run(NameFiles(args.at(0), targetArg));
}

void Compilation::Run(const FileNames& names) { WriteTarget(names, Compile(names)); }

CompiledImage Compilation::Compile(const FileNames& names) { return CompileProgram(ctx_, names.Source); }

void Compilation::WriteTarget(const FileNames& names, const CompiledImage& image) {
  q7::WriteTarget(image.Bytes, names.Target(image.Kind), SourcesRead(ctx_, names.Source));
}

void Compilation::Done() {
  // Measured while the symbols still count as in use.
  *ctx_.Out << MemoryReportLine(startFree_, ctx_.Heap.Free());
  ctx_.Out->flush();
  ctx_.Symbols.reset();
}

}  // namespace q7
