/*
 * Emits the pops that undo what open counted loops have pushed, in reverse order of the pushes.
 * EmitUnwindTo changes no frame and closes no block, because parsing goes on inside the loops that
 * the jump leaves.
 */
#include "parser/statements/loop_unwinding.h"

#include "codegen/emitters.h"
#include "parser/context.h"

namespace q7 {

void EmitCycleRestore(CodeBuffer& code) {
  EmitPopCX(code);
  code.EmitPopAX();
}

void EmitForRestore(CodeBuffer& code, uint16_t counters) {
  for (uint16_t i = 0; i < counters; ++i) EmitPopSI(code);
  code.EmitPopAX();
}

void EmitUnwindTo(Context& ctx, const BlockFrame& target) {
  CodeBuffer& code = *ctx.Code;
  for (const BlockFrame* f = TopBlock(ctx); f && f != &target; f = f->Outer.get()) {
    // A cycle still reading its count has saved nothing yet.
    if (!f->BodyOpen) continue;
    if (f->Kind == kwCycle) EmitCycleRestore(code);
    else if (f->Kind == kwFor) EmitForRestore(code, f->Counters);
  }
}

}  // namespace q7
