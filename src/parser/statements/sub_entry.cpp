#include "parser/statements/sub_entry.h"

#include "codegen/byte_sequences.h"
#include "libraries/library_layout.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/statements/library_routines.h"
#include "symbols/forward_refs.h"

namespace q7 {
namespace {

// The place of a default that holds a subroutine's address waits for it.
void RecordDefaultAddress(const Symbol& param, uint16_t immediateAt) {
  if (param.PendingAddressOf) AddAddressRef(*param.PendingAddressOf, immediateAt);
}

void EmitNameRecord(Context& ctx, const Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  uint16_t link = code.Here();
  code.EmitWord(ctx.stmt.ExportChain);
  ctx.stmt.ExportChain = ctx.stmt.Target == TargetKind::Library ? static_cast<uint16_t>(link - kCodeBase) : link;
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
    code.EmitSubBp(static_cast<int16_t>(ctx.stmt.ParamBytes + 2));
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
  ctx.stmt.StaticBase = static_cast<uint16_t>(code.Here() + 2);
  code.EmitFill(op::Nop, static_cast<uint16_t>(ctx.stmt.ParamBytes + 2));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    p->Value = static_cast<uint16_t>(p->Value + ctx.stmt.StaticBase);
  }
  sub.Address = code.Here();
  if (ctx.stmt.Target == TargetKind::Library) Fatal(ctx.Report, "must be dynamic procedure (use $V+)");
  RunEntryHook(ctx);
  code.EmitHex(seq::PopWordAt);  // the return address into its slot
  code.EmitWord(static_cast<uint16_t>(ctx.stmt.StaticBase - 2));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == SymbolKind::ArgumentParameter) {
      code.EmitByte(op::StoreAXAt);
      code.EmitWord(p->Value);
      code.EmitPopAX();
    } else if (p->Kind == SymbolKind::DefaultParameter) {
      bool word = p->ParamSize != 1;
      code.EmitHex(word ? seq::StoreWordAt : seq::StoreByteAt);
      code.EmitWord(p->Value);
      uint16_t at = code.Here();
      if (word) code.EmitWord(p->Address);
      else code.EmitByte(static_cast<uint8_t>(p->Address));
      RecordDefaultAddress(*p, at);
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
  uint16_t at = code.Here();
  if (word) code.EmitWord(value);
  else code.EmitByte(static_cast<uint8_t>(value));
  return at;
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
    code.EmitWord(static_cast<uint16_t>(ctx.stmt.StaticBase - 2));
  } else {
    code.EmitSubBp(static_cast<int16_t>(-(ctx.stmt.ParamBytes + 2)));
    code.EmitHex(seq::JumpThroughReturnSlot);
  }
}

}  // namespace q7
