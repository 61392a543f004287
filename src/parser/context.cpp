#include "parser/context.h"

#include <ostream>

#include "parser/compile_source.h"

namespace q7 {

// Sources and libraries are looked up through the compile's files, so each
// folder of the host is listed once per compile.
Context::Context(std::ostream& out, platform::FileProvider* files)
    : Out(&out),
      OwnFiles(files ? nullptr : std::make_unique<platform::HostFiles>()),
      Files(files ? files : OwnFiles.get()) {
  Scan.Files = Files;
  Libraries.Files = Files;
}

void StartUp(Context& ctx) {
  SetDefaults(ctx.options);
  ctx.ModulePath.clear();
  ctx.LibraryPath.clear();

  ctx.Symbols = std::make_unique<SymbolTable>(ctx.Heap, ctx.Report);
  ctx.Locals = std::make_unique<LocalList>(ctx.Heap);
  Token compiler;
  compiler.Class = tkString;
  compiler.Text = "Q7 v.0.1.5";
  // The predefined constant carries the index of var as it always has; an
  // expansion copies the whole token, this index included.
  compiler.KeywordIndex = kwVar;
  compiler.Number = 0;
  ctx.Constants.Add("compiler", compiler);

  BuildKeywordIndex(ctx.Scan);
  ctx.Code = std::make_unique<CodeBuffer>(ctx.options, ctx.Heap, ctx.Report, kCodeBase, kCodeLimit);
  ctx.Parser = std::make_unique<ExprParser>();
  ctx.Libraries.Loaded.clear();
  InitStatements(ctx);
}

}  // namespace q7
