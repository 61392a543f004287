#include "statements/compile_source.h"

#include "diagnostics/report.h"
#include "driver/context.h"

namespace q7 {

void InitStatements(Context& ctx) {
  ctx.stmt = StatementState{};
  ctx.CompiledFiles = std::make_unique<SymbolTable>(ctx);
}

// Placeholder until the statement compiler lands.
void CompileSourceFile(Context& ctx, const std::string& path) {
  OpenSource(ctx, path);
  Fatal(ctx, "module or library expected");
}

}  // namespace q7
