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

Compilation::Compilation(Context& ctx, ScreenClear clear) : ctx_(ctx) {
  if (clear == ScreenClear::IfTerminal) platform::ClearScreenIfTerminal(*ctx_.Out);
  startFree_ = ctx_.Heap.Free();
}

void Compilation::Run(const std::vector<std::string>& args) {
  std::optional<std::string> targetArg;
  if (args.size() >= 2) targetArg = args[1];
  Run(NameFiles(args.at(0), targetArg));
}

void Compilation::Run(const FileNames& names) {
  TargetKind kind = TargetKind::Module;
  CompiledImage image;
  try {
    image = CompileProgram(ctx_, names.Source, kind);
  } catch (...) {
    DiscardTarget(names.Target(kind), names.Source);
    throw;
  }
  WriteTarget(image.Bytes, names.Target(image.Kind), names.Source, &ctx_.Listings);
}

void Compilation::Done() {
  // Measured while the symbols still count as in use.
  *ctx_.Out << MemoryReportLine(startFree_, ctx_.Heap.Free());
  ctx_.Out->flush();
  ctx_.Symbols.reset();
}

}  // namespace q7
