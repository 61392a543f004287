#pragma once
#include <string>

namespace q7 {

struct Context;

// Sets the statement compiler's start values.
void InitStatements(Context& ctx);
// Compiles one source file from its first keyword to its end.
void CompileSourceFile(Context& ctx, const std::string& path);
void CompileStatements(Context& ctx);
void FixForwardCalls(Context& ctx);

}  // namespace q7
