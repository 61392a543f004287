#include "parser/statements/sub_entry.h"

#include "codegen/byte_sequences.h"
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

// The immediate of a store, a word or a byte; returns where it starts.
uint16_t EmitImmediate(CodeBuffer& code, bool word, uint16_t value) {
  uint16_t at = code.Here();
  if (word) code.EmitWord(value);
  else code.EmitByte(static_cast<uint8_t>(value));
  return at;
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
  code.EmitWord(ctx.stmt.ExportChain);
  // A library's chain holds file offsets; a program's, run-time addresses.
  const bool inLibrary = ctx.stmt.Target == TargetKind::Library;
  ctx.stmt.ExportChain = inLibrary ? static_cast<uint16_t>(link - library_layout::kImageBase) : link;
  code.EmitByte(library_layout::kRecordMarker);
  code.EmitByte(static_cast<uint8_t>(sub.Value));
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
    code.EmitHex(seq::PopReturnAddress);
    code.EmitSubBp(static_cast<int16_t>(routine_frame::FrameSize(ctx.stmt.ParamBytes)));
  }
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == SymbolKind::ArgumentParameter) {
      EmitStoreAX(ctx, p->Value);
      code.EmitPopAX();
    } else if (p->Kind == SymbolKind::DefaultParameter) {
      uint16_t at = EmitStoreImmediate(ctx, p->ParamSize != 1, p->Value, p->Address);
      RecordDefaultAddress(*p, at);
    }
  }
}

void EmitStaticEntry(Context& ctx, Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  ctx.stmt.StaticBase = static_cast<uint16_t>(code.Here() + routine_frame::kReturnSlotBytes);
  code.EmitFill(op::Nop, routine_frame::FrameSize(ctx.stmt.ParamBytes));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    p->Value = static_cast<uint16_t>(p->Value + ctx.stmt.StaticBase);
  }
  sub.Address = code.Here();
  if (ctx.stmt.Target == TargetKind::Library) Fatal(ctx.Report, "must be dynamic procedure (use $V+)");
  RunEntryHook(ctx);
  code.EmitHex(seq::PopWordAt);  // the return address into its slot
  code.EmitWord(StaticReturnSlot(ctx));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == SymbolKind::ArgumentParameter) {
      code.EmitByte(op::StoreAXAt);
      code.EmitWord(p->Value);
      code.EmitPopAX();
    } else if (p->Kind == SymbolKind::DefaultParameter) {
      bool word = p->ParamSize != 1;
      code.EmitHex(word ? seq::StoreWordAt : seq::StoreByteAt);
      code.EmitWord(p->Value);
      RecordDefaultAddress(*p, EmitImmediate(code, word, p->Address));
    }
  }
}

}  // namespace

void EmitStoreAX(Context& ctx, uint16_t displacement) {
  CodeBuffer& code = *ctx.Code;
  if (FitsSignedByte(displacement)) {
    code.EmitHex(seq::StoreAXBpDisp8);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitHex(seq::StoreAXBpDisp16);
    code.EmitWord(displacement);
  }
}

uint16_t EmitStoreImmediate(Context& ctx, bool word, uint16_t displacement, uint16_t value) {
  CodeBuffer& code = *ctx.Code;
  if (FitsSignedByte(static_cast<int16_t>(displacement))) {
    code.EmitHex(word ? seq::StoreWordBpDisp8 : seq::StoreByteBpDisp8);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitHex(word ? seq::StoreWordBpDisp16 : seq::StoreByteBpDisp16);
    code.EmitWord(displacement);
  }
  return EmitImmediate(code, word, value);
}

void EmitVectorJump(Context& ctx) { ctx.Code->EmitHex(seq::JumpPlaceholder); }

void EmitSubEntry(Context& ctx, Symbol& sub) {
  if (ctx.stmt.Target == TargetKind::Library) CloseLibraryRoutine(ctx);
  if (ctx.stmt.Target == TargetKind::Library || ctx.options.D) EmitNameRecord(ctx, sub);
  if (ctx.stmt.StaticFrames) EmitStaticEntry(ctx, sub);
  else EmitDynamicEntry(ctx, sub);
}

void EmitSubExit(Context& ctx) {
  if (ctx.stmt.Target != TargetKind::Module) return;
  CodeBuffer& code = *ctx.Code;
  if (ctx.stmt.StaticFrames) {
    code.EmitHex(seq::JumpThroughWordAt);  // back through the return slot
    code.EmitWord(StaticReturnSlot(ctx));
  } else {
    code.EmitSubBp(static_cast<int16_t>(-routine_frame::FrameSize(ctx.stmt.ParamBytes)));
    code.EmitHex(seq::JumpThroughReturnSlot);
  }
}

}  // namespace q7
