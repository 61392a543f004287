#include "parser/statements/block_stack.h"

#include "parser/context.h"

namespace q7 {

void PushBlock(Context& ctx, Keyword kind) {
  auto frame = std::make_unique<BlockFrame>(ctx.Heap, kind);
  frame->Outer = std::move(ctx.stmt.BlockStack);
  ctx.stmt.BlockStack = std::move(frame);
}

// Exit jumps land where the closing statement stands, before the frame goes.
void PopBlock(Context& ctx) {
  BlockFrame* top = ctx.stmt.BlockStack.get();
  if (!top) return;
  for (auto link = top->Exits.rbegin(); link != top->Exits.rend(); ++link) ctx.Code->ResolveJump(link->Pos);
  ctx.stmt.BlockStack = std::move(top->Outer);
}

BlockFrame* TopBlock(Context& ctx) { return ctx.stmt.BlockStack.get(); }

BlockFrame* FindBlock(Context& ctx, uint64_t kindSet) {
  for (BlockFrame* f = ctx.stmt.BlockStack.get(); f; f = f->Outer.get()) {
    if (f->Kind < 64 && (kindSet & KindBit(f->Kind))) return f;
  }
  return nullptr;
}

void AddExitLink(Context& ctx, BlockFrame& frame) {
  frame.Exits.push_back(ExitLink{ctx.Code->EmitForwardJump(ccAlways)});
}

}  // namespace q7
