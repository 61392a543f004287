#pragma once
#include <cstdint>

namespace q7 {

class CodeBuffer;
struct BlockFrame;
struct Context;

// What a counted loop keeps while its body runs, put back as its normal end
// puts it back. A cycle: the enclosing count and the value below it.
void EmitCycleRestore(CodeBuffer& code);
// A for: the enclosing SI of each counter, then the value saved by for.
void EmitForRestore(CodeBuffer& code, uint16_t counters);

// Before a jump from the top of the block stack out to target (which stays
// open): restores every counted loop in between, innermost first, so that
// the jump finds the machine as those loops would leave it.
void EmitUnwindTo(Context& ctx, const BlockFrame& target);

}  // namespace q7
