#pragma once
#include <cstdint>

namespace q7 {

struct Context;
struct Symbol;

// Name record (library, or $D) and entry code of the current subroutine.
void EmitSubEntry(Context& ctx, Symbol& sub);
// Exit code of the current subroutine (nothing in a library).
void EmitSubExit(Context& ctx);

void EmitVectorJump(Context& ctx);

}  // namespace q7
