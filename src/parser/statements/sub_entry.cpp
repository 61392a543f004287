/*
 * Emits what surrounds a subroutine's body: an optional name record, the entry that fills the
 * frame, and the exit that jumps back to the caller. A dynamic frame is addressed through BP,
 * which entry and exit move by the same amount; a static frame is a block of bytes just ahead of
 * the entry. EmitSubExit therefore needs the Target, StaticFrames, StaticBase and ParamBytes that
 * were in force at EmitSubEntry.
 */
#include "parser/statements/sub_entry.h"

#include "codegen/emitters.h"
#include "codegen/routine_frame.h"
#include "libraries/library_layout.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/statements/library_routines.h"
#include "symbols/forward_refs.h"

namespace q7 {
namespace {

// A static subroutine keeps its return address in the word just below its
// parameters.
uint16_t StaticReturnSlot(const Context& ctx) {
  return static_cast<uint16_t>(ctx.stmt.StaticBase - routine_frame::kReturnSlotBytes);
}

// The place of a default that holds a subroutine's address waits for it.
void RecordDefaultAddress(const Symbol& param, uint16_t immediateAt) {
  if (param.PendingAddressOf) AddAddressRef(*param.PendingAddressOf, immediateAt);
}

void EmitNameRecord(Context& ctx, const Symbol& sub) {
  // A library's loader builds the routine's frame from this byte alone.
  if (ctx.stmt.Target == TargetKind::Library && ctx.stmt.ParamBytes > 0xFF)
    Fatal(ctx.Report, "library routine parameters take more than 255 bytes");
  CodeBuffer& code = *ctx.Code;
  uint16_t link = code.Here();
  // Each record starts with the link to the one before it and then becomes the head, so the chain
  // runs from the newest record to the oldest.
  code.EmitWord(ctx.stmt.ExportChain);
  // A library's chain holds file offsets; a program's, run-time addresses.
  const bool inLibrary = ctx.stmt.Target == TargetKind::Library;
  ctx.stmt.ExportChain = inLibrary ? static_cast<uint16_t>(link - library_layout::kImageBase) : link;
  code.EmitByte(library_layout::kRecordMarker);
  code.EmitByte(sub.Priority);
  code.EmitByte(static_cast<uint8_t>(ctx.stmt.ParamBytes));
  code.EmitZString(sub.Ident.str());
}

void RunEntryHook(Context& ctx) {
  if (ctx.stmt.EntryHook == EntryHookKind::VectorJump) EmitVectorJump(ctx);
}

void EmitDynamicEntry(Context& ctx, Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  sub.Address = code.Here();
  if (ctx.stmt.Target == TargetKind::Module) {
    RunEntryHook(ctx);
    EmitPopReturnAddress(code);
    code.EmitSubBp(static_cast<int16_t>(routine_frame::FrameSize(ctx.stmt.ParamBytes)));
  }
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == SymbolKind::ArgumentParameter) {
      // AX holds the first argument to store, and each pop fetches the next: with two, AX is
      // stored, popped, stored and popped again, which leaves in AX the value that lay below them.
      // The return address must be off the stack before this starts.
      EmitStoreFrameSlot(code, p->FrameOffset);
      code.EmitPopAX();
    } else if (p->Kind == SymbolKind::DefaultParameter) {
      RecordDefaultAddress(*p, EmitStoreImmediateInFrameSlot(code, p->ParamSize != 1, p->FrameOffset, p->Default));
    }
  }
}

void EmitStaticEntry(Context& ctx, Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  // With Here at 0x0200 and 4 parameter bytes, the return slot is 0x0200, the parameters start at
  // 0x0202 and the entry follows the 6-byte frame at 0x0206.
  ctx.stmt.StaticBase = static_cast<uint16_t>(code.Here() + routine_frame::kReturnSlotBytes);
  EmitNops(code, routine_frame::FrameSize(ctx.stmt.ParamBytes));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    // From here on FrameOffset is an absolute address, which the global stores below rely on;
    // adding the base twice would misplace every parameter.
    p->FrameOffset = static_cast<uint16_t>(p->FrameOffset + ctx.stmt.StaticBase);
  }
  sub.Address = code.Here();
  if (ctx.stmt.Target == TargetKind::Library) Fatal(ctx.Report, "must be dynamic procedure (use $V+)");
  RunEntryHook(ctx);
  EmitPopReturnAddressTo(code, StaticReturnSlot(ctx));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == SymbolKind::ArgumentParameter) {
      EmitStoreGlobal(code, p->FrameOffset);
      code.EmitPopAX();
    } else if (p->Kind == SymbolKind::DefaultParameter) {
      RecordDefaultAddress(*p, EmitStoreImmediateAt(code, p->ParamSize != 1, p->FrameOffset, p->Default));
    }
  }
}

}  // namespace

void EmitVectorJump(Context& ctx) { EmitJumpPlaceholder(*ctx.Code); }

void EmitSubEntry(Context& ctx, Symbol& sub) {
  // The previous range must close before the new name record is emitted, or the record would be
  // copied as part of that routine's code.
  if (ctx.stmt.Target == TargetKind::Library) CloseLibraryRoutine(ctx);
  if (ctx.stmt.Target == TargetKind::Library || ctx.options.D) EmitNameRecord(ctx, sub);
  if (ctx.stmt.StaticFrames) EmitStaticEntry(ctx, sub);
  else EmitDynamicEntry(ctx, sub);
}

void EmitSubExit(Context& ctx) {
  if (ctx.stmt.Target != TargetKind::Module) return;
  CodeBuffer& code = *ctx.Code;
  if (ctx.stmt.StaticFrames) {
    EmitJumpThroughSlot(code, StaticReturnSlot(ctx));  // back through the return slot
  } else {
    // Subtracting the negated size undoes the entry's move of BP: with 4 parameter bytes, 6 is
    // taken off at entry and added back here.
    code.EmitSubBp(static_cast<int16_t>(-routine_frame::FrameSize(ctx.stmt.ParamBytes)));
    EmitJumpThroughReturnSlot(code);
  }
}

}  // namespace q7
