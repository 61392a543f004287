#pragma once
#include <cstdint>

namespace q7 {

struct Context;
struct Symbol;

// Name record (library, or $D) and entry code of the current subroutine.
void EmitSubEntry(Context& ctx, Symbol& sub);
// Exit code of the current subroutine (nothing in a library).
void EmitSubExit(Context& ctx);

// mov [bp+d], ax
void EmitStoreAX(Context& ctx, uint16_t displacement);
// mov byte/word [bp+d], value; returns the address of the immediate.
uint16_t EmitStoreImmediate(Context& ctx, bool word, uint16_t displacement, uint16_t value);
void EmitVectorJump(Context& ctx);

}  // namespace q7
