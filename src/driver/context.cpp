/*
 * Builds a compilation's state in StartUp and takes it down in the destructor, where blocks go
 * before sources.
 */
#include "driver/context.h"

#include <ostream>

#include "statements/compile_source.h"

namespace q7 {

Context::Context(std::ostream& out) : Out(&out) {}

// The heap meter is a member, so it outlives this body. Sources are unlinked one at a time from
// the top, which avoids nested destructor calls on a deep stack.
Context::~Context() {
  // Frames and symbols reference the meter; release them in a fixed order.
  stmt.BlockStack.reset();
  while (CurrentSource) CurrentSource = std::move(CurrentSource->Previous);
}

void StartUp(Context& ctx) {
  SetDefaults(ctx.options);
  ctx.ModulePath.clear();
  ctx.LibraryPath.clear();

  ctx.Symbols = std::make_unique<SymbolTable>(ctx);
  ctx.Locals = std::make_unique<LocalList>(ctx);
  Token compiler;
  compiler.Class = tkString;
  compiler.Text = "Q7 v.0.1.5";
  compiler.KeywordIndex = 33;
  compiler.Number = 0;
  AddConstant(ctx, "compiler", compiler);

  BuildKeywordIndex(ctx);
  ctx.Code = std::make_unique<CodeBuffer>(ctx, 0x100, 0xFFFF);
  ctx.Parser = std::make_unique<ExprParser>();
  ctx.LoadedLibraries.clear();
  InitStatements(ctx);
}

}  // namespace q7
