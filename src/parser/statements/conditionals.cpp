/*
 * Compiles if chains into forward jumps kept in the top block frame: StartAddr holds the jump a
 * failed test takes, PatchAddr the one that leaves a finished branch. THEN fills the first; ELSE
 * and ELSIF land it and fill the second. An ELSIF also nests a new frame, which FI unwinds.
 */
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/token_routines.h"

namespace q7 {

// if cond then statements {elsif cond then statements} [else statements] fi
void HandleIf(Context& ctx) { PushBlock(ctx, kwIf); }
void HandleIfn(Context& ctx) { PushBlock(ctx, kwIfn); }

void HandleThen(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (top && top->Kind == kwIf) top->StartAddr = ctx.Code->EmitTestForwardJump(ccEqual);
  else if (top && top->Kind == kwIfn) top->StartAddr = ctx.Code->EmitTestForwardJump(ccNotEqual);
  else StatementError(ctx, "if expected", TopKind(ctx));
  top->Kind = kwThen;
}

namespace {

// The end of a then-branch: jump over what follows, land the test here.
BlockFrame& CloseThenBranch(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (!top || top->Kind != kwThen) StatementError(ctx, "then expected", TopKind(ctx));
  // Emitted before the test is landed, so a failed test arrives past this jump; in the other order
  // it would skip the next branch as well.
  top->PatchAddr = ctx.Code->EmitForwardJump(ccAlways);
  ctx.Code->ResolveJump(top->StartAddr);
  return *top;
}

}  // namespace

void HandleElse(Context& ctx) { CloseThenBranch(ctx).Kind = kwElse; }

void HandleElsif(Context& ctx) {
  CloseThenBranch(ctx).Kind = kwElsif;
  PushBlock(ctx, kwIf);
}

void HandleElsifn(Context& ctx) {
  CloseThenBranch(ctx).Kind = kwElsif;
  PushBlock(ctx, kwIfn);
}

void HandleFi(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (top && top->Kind == kwThen) ctx.Code->ResolveJump(top->StartAddr);
  else if (top && top->Kind == kwElse) ctx.Code->ResolveJump(top->PatchAddr);
  else StatementError(ctx, "error in if statement", kwIf);
  PopBlock(ctx);
  // In if a then x elsif b then y fi, b's frame is popped above and a's kwElsif frame remains, so
  // the jump after x lands here too. An if enclosing the whole chain is tagged kwThen or kwElse,
  // which ends the loop.
  while (TopBlock(ctx) && TopBlock(ctx)->Kind == kwElsif) {
    ctx.Code->ResolveJump(TopBlock(ctx)->PatchAddr);
    PopBlock(ctx);
  }
}

// case selector of
void HandleCase(Context& ctx) { PushBlock(ctx, kwCase); }
void HandleOf(Context& ctx) { ctx.Code->EmitPushAX(); }

}  // namespace q7
