/*
 * Takes one program from its file names to a written target and a closing memory report. Compile
 * must come before WriteTarget, since the image's kind decides the target's name and the compile
 * fills the list of files read, which output names are checked against. Done comes last.
 */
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

// Every file the compile read: the main source, those it used, the
// libraries and the configuration. No output may replace one of them.
std::vector<InputFile> FilesRead(const Context& ctx, const std::string& mainSource) {
  std::vector<InputFile> files{{"source", mainSource}};
  for (const auto& head : ctx.CompiledFiles->Buckets) {
    // Each bucket heads a chain of symbols, and each symbol's identifier is a file name.
    for (const Symbol* file = head.get(); file; file = file->Chain.get()) files.push_back({"source", file->Ident.str()});
  }
  for (const auto& library : ctx.Libraries.Loaded) files.push_back({"library", library->Path});
  if (ctx.ConfigRead) files.push_back({"configuration", *ctx.ConfigRead});
  return files;
}

}  // namespace

Compilation::Compilation(Context& ctx, ScreenClear clear) : ctx_(ctx) {
  if (clear == ScreenClear::IfTerminal) platform::ClearScreenIfTerminal(*ctx_.Out);
  // The baseline for the memory report, so it is taken before anything is compiled.
  startFree_ = ctx_.Heap.Free();
}

void Compilation::Run(const std::vector<std::string>& args) {
  // Without a second argument this stays empty and NameFiles gets no target name; with no
  // arguments at all, at(0) throws.
  std::optional<std::string> targetArg;
  if (args.size() >= 2) targetArg = args[1];
  Run(NameFiles(args.at(0), targetArg));
}

// Compile runs before WriteTarget is entered, so an error thrown there leaves the target
// untouched.
void Compilation::Run(const FileNames& names) { WriteTarget(names, Compile(names)); }

CompiledImage Compilation::Compile(const FileNames& names) { return CompileProgram(ctx_, names.Source); }

void Compilation::WriteTarget(const FileNames& names, const CompiledImage& image) {
  q7::WriteTarget(image.Bytes, names.Target(image.Kind), FilesRead(ctx_, names.Source));
}

void Compilation::RefuseOverwritingInputs(const FileNames& names, const std::string& output) {
  q7::RefuseOverwritingInputs(output, FilesRead(ctx_, names.Source));
}

void Compilation::Done() {
  // Measured while the symbols still count as in use.
  *ctx_.Out << MemoryReportLine(startFree_, ctx_.Heap.Free());
  ctx_.Out->flush();
  ctx_.Symbols.reset();
}

}  // namespace q7
