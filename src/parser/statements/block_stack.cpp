/*
 * Tracks nested control constructs as a chain of frames, each owning the next outer one through
 * Outer, with the innermost at ctx.stmt.BlockStack. Pushing takes a frame from SpareBlocks before
 * allocating a new one; popping resolves the frame's exit jumps and puts it back there. Searches
 * and report notes walk the same chain outwards.
 */
#include "parser/statements/block_stack.h"

#include "parser/context.h"
#include "scanner/keywords.h"

namespace q7 {

void BlockFrame::Reopen(Keyword kind) {
  Kind = kind;
  StartAddr = 0;
  PatchAddr = 0;
  OpenedByWhile = false;
  BodyOpen = false;
  Counters = 0;
  Exits.clear();
  Continues.clear();
  // PopBlock dropped this to zero, so a frame counts on the meter only while it is in use.
  held.Resize(BlockFrame::kMeteredSize);
}

void PushBlock(Context& ctx, Keyword kind) {
  std::unique_ptr<BlockFrame> frame;
  if (ctx.stmt.SpareBlocks) {
    frame = std::move(ctx.stmt.SpareBlocks);
    // The next spare is detached first, since Outer is about to link the enclosing block instead.
    ctx.stmt.SpareBlocks = std::move(frame->Outer);
    frame->Reopen(kind);
  } else {
    frame = std::make_unique<BlockFrame>(ctx.Heap, kind);
  }
  // The current token is the keyword that opens the construct.
  frame->OpenedBy = ctx.Scan.token.KeywordIndex;
  if (const SourceFile* source = ctx.Sources.Top()) {
    frame->Opened.file = source->Name;
    frame->Opened.offset = source->TokenStart;
  }
  frame->Outer = std::move(ctx.stmt.BlockStack);
  ctx.stmt.BlockStack = std::move(frame);
}

// Exit jumps land where the closing statement stands, before the frame goes.
void PopBlock(Context& ctx) {
  BlockFrame* top = ctx.stmt.BlockStack.get();
  if (!top) return;
  for (auto link = top->Exits.rbegin(); link != top->Exits.rend(); ++link) ctx.Code->ResolveJump(link->Pos);
  // The frame is held here while its Outer becomes the new top; that keeps it, and the room in its
  // lists, for reuse.
  std::unique_ptr<BlockFrame> closed = std::move(ctx.stmt.BlockStack);
  ctx.stmt.BlockStack = std::move(closed->Outer);
  closed->held.Resize(0);
  closed->Outer = std::move(ctx.stmt.SpareBlocks);
  ctx.stmt.SpareBlocks = std::move(closed);
}

BlockFrame* TopBlock(Context& ctx) { return ctx.stmt.BlockStack.get(); }

BlockFrame* FindBlock(Context& ctx, uint64_t kindSet) {
  for (BlockFrame* f = ctx.stmt.BlockStack.get(); f; f = f->Outer.get()) {
    // Kinds of 64 and up match nothing: shifting a 64-bit value that far is undefined.
    if (f->Kind < 64 && (kindSet & KindBit(f->Kind))) return f;
  }
  return nullptr;
}

void AddExitLink(Context& ctx, BlockFrame& frame) {
  // The target is not known yet; the position waits in the frame until PopBlock lands it.
  frame.Exits.push_back(ExitLink{ctx.Code->EmitForwardJump(ccAlways)});
}

DiagnosticNote OpenFrameNote(Context& ctx, const BlockFrame& frame) {
  const std::string keyword = ActiveKeyword(ctx.Scan, frame.OpenedBy);
  std::string place;
  if (auto spot = ctx.Report.Spot(frame.Opened)) place = " at " + std::to_string(spot->line) + ":" + std::to_string(spot->column);
  // An IF or IFN still waiting for its THEN keeps the kind that opened it.
  if (frame.Kind == kwIf || frame.Kind == kwIfn)
    return {frame.Opened, keyword + place + " has no " + ActiveKeyword(ctx.Scan, kwThen)};
  return {frame.Opened, "the " + keyword + (place.empty() ? "" : " opened" + place) + " is not closed"};
}

std::vector<DiagnosticNote> OpenConstructNotes(Context& ctx, bool withSubroutine) {
  std::vector<DiagnosticNote> notes;
  for (const BlockFrame* f = ctx.stmt.BlockStack.get(); f; f = f->Outer.get()) {
    if (f->Kind == kwSub && !withSubroutine) break;
    notes.push_back(OpenFrameNote(ctx, *f));
  }
  return notes;
}

}  // namespace q7
