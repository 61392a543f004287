#include "codegen/emitters.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/loop_unwinding.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

constexpr uint64_t LoopKinds = KindBit(kwCycle) | KindBit(kwDo) | KindBit(kwRepeat) | KindBit(kwUntil) | KindBit(kwWhile);

void ResolveAll(Context& ctx, std::vector<ExitLink>& links) {
  for (auto link = links.rbegin(); link != links.rend(); ++link) ctx.Code->ResolveJump(link->Pos);
  links.clear();
}

// loop rel8 back to the cycle's start; "loop too far" beyond its reach.
void EmitLoopInstruction(Context& ctx, uint16_t start) {
  CodeBuffer& code = *ctx.Code;
  int d = static_cast<int16_t>(static_cast<uint16_t>(start - (code.Here() + 2)));
  if (!FitsSignedByte(d)) Fatal(ctx.Report, "loop too far");
  EmitLoopBack(code, static_cast<int8_t>(d));
}

// count; xchg ax,cx; push ax; L: body; [continue lands here] loop L;
// [leave lands here] pop cx; pop ax
void CloseCycle(Context& ctx, BlockFrame& frame) {
  ResolveAll(ctx, frame.Continues);
  EmitLoopInstruction(ctx, frame.StartAddr);
  // A leave restores the enclosing count and the value below it too.
  ResolveAll(ctx, frame.Exits);
  EmitCycleRestore(*ctx.Code);
}

}  // namespace

// while cond do body wend
void HandleWhile(Context& ctx) {
  PushBlock(ctx, kwWhile);
  TopBlock(ctx)->StartAddr = ctx.Code->MarkLabel();
}

// repeat body until cond loop
void HandleRepeat(Context& ctx) {
  PushBlock(ctx, kwRepeat);
  TopBlock(ctx)->StartAddr = ctx.Code->MarkLabel();
}

void HandleUntil(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (!top || top->Kind != kwRepeat) StatementError(ctx, "until without repeat", TopKind(ctx));
  top->Kind = kwUntil;
}

// cycle count do body loop
void HandleCycle(Context& ctx) { PushBlock(ctx, kwCycle); }

void HandleDo(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  CodeBuffer& code = *ctx.Code;
  if (top && top->Kind == kwWhile) {
    top->Kind = kwDo;
    top->OpenedByWhile = true;
    top->PatchAddr = code.EmitTestForwardJump(ccEqual);
  } else if (top && top->Kind == kwCycle && !top->BodyOpen) {
    EmitXchgAXCX(code);
    code.EmitPushAX();       // the enclosing count
    top->StartAddr = code.MarkLabel();
    top->BodyOpen = true;
  } else if (top && top->Kind == kwFor) {
    top->BodyOpen = true;  // the loop head was emitted by in
  } else {
    // Also a do inside the body of a cycle: a loop of its own.
    PushBlock(ctx, kwDo);
    TopBlock(ctx)->StartAddr = code.MarkLabel();
  }
}

void HandleWend(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (!top || top->Kind != kwDo) StatementError(ctx, "error in while statement", kwWend);
  if (!top->OpenedByWhile) Fatal(ctx.Report, "error in do statement");
  ctx.Code->EmitJumpTo(ccAlways, top->StartAddr);
  ctx.Code->ResolveJump(top->PatchAddr);
  PopBlock(ctx);
}

void HandleLoop(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  Keyword kind = TopKind(ctx);
  if (kind == kwDo) {
    if (top->OpenedByWhile) Fatal(ctx.Report, "error in while statement");
    ctx.Code->EmitJumpTo(ccAlways, top->StartAddr);
  } else if (kind == kwUntil) {
    ctx.Code->EmitTestJumpTo(ccEqual, top->StartAddr);
  } else if (kind == kwCycle) {
    // Without its do the cycle has no loop start and no saved count.
    if (!top->BodyOpen) StatementError(ctx, "loop without do", kind);
    CloseCycle(ctx, *top);
  } else {
    StatementError(ctx, "loop without do", kind);
  }
  PopBlock(ctx);
}

void HandleContinue(Context& ctx) {
  BlockFrame* loop = FindBlock(ctx, LoopKinds);
  if (!loop) Fatal(ctx.Report, "can't continue cycle");
  EmitUnwindTo(ctx, *loop);  // the for loops it abandons
  // In a cycle the count must still be decremented and tested.
  if (loop->Kind == kwCycle) loop->Continues.push_back(ExitLink{ctx.Code->EmitForwardJump(ccAlways)});
  else ctx.Code->EmitJumpTo(ccAlways, loop->StartAddr);
}

void HandleLeave(Context& ctx) {
  BlockFrame* loop = FindBlock(ctx, LoopKinds);
  if (!loop) Fatal(ctx.Report, "must be use in cycle");
  EmitUnwindTo(ctx, *loop);  // a cycle left is restored where the leave lands
  AddExitLink(ctx, *loop);
}

void HandleExit(Context& ctx) {
  BlockFrame* sub = FindBlock(ctx, KindBit(kwSub));
  if (!sub) Fatal(ctx.Report, "must be use in subroutine");
  EmitUnwindTo(ctx, *sub);  // the caller gets its CX, SI and stack back
  AddExitLink(ctx, *sub);
}

}  // namespace q7
