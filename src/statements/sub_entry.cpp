/*
 * Emits the machine code that opens and closes a subroutine. The entry may be preceded by a name
 * record and uses one of two frames: dynamic, with parameters addressed from BP, or static, with
 * them in fixed memory just before the code. It then stores arguments and defaults into their
 * places. EmitSubExit works from ParamBytes and StaticBase alone, so both must stay unchanged from
 * entry to exit.
 */
#include "statements/sub_entry.h"

#include "codegen/byte_sequences.h"
#include "diagnostics/report.h"
#include "driver/context.h"
#include "statements/library_routines.h"
#include "symbols/forward_refs.h"

namespace q7 {
namespace {

// Leaves out -128, so 126 parameter bytes take the word form both on entry (128) and on exit
// (-128).
bool FitsSignedByte(int value) { return value >= -127 && value <= 127; }

// The place of a default that holds a subroutine's address waits for it.
void RecordDefaultAddress(const Symbol& param, uint16_t immediateAt) {
  if (param.PendingAddressOf) AddAddressRef(*param.PendingAddressOf, immediateAt);
}

void EmitNameRecord(Context& ctx, const Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  uint16_t link = code.Here();
  code.EmitWord(ctx.stmt.ExportChain);
  // Each record links to the one before it, and the first holds 0. A library's links are lowered
  // by 0x100: a record at 0x0250 is stored as 0x0150.
  ctx.stmt.ExportChain = ctx.stmt.TargetKind == kTargetLibrary ? static_cast<uint16_t>(link - 0x100) : link;
  code.EmitByte(0x1B);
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
  if (ctx.stmt.TargetKind == kTargetModule) {
    RunEntryHook(ctx);
    code.EmitHex(seq::PopReturnAddress);
    EmitAdjustBP(ctx, static_cast<int16_t>(ctx.stmt.ParamBytes + 2));
  }
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == ArgumentParam) {
      // The argument in AX is stored, then the pop fetches the next one; after the last argument
      // it brings back what lay below them.
      EmitStoreAX(ctx, p->Value);
      code.EmitPopAX();
    } else if (p->Kind == InitialisedParam) {
      uint16_t at = EmitStoreImmediate(ctx, p->ParamSize != 1, p->Value, p->Address);
      RecordDefaultAddress(*p, at);
    }
  }
}

void EmitStaticEntry(Context& ctx, Symbol& sub) {
  CodeBuffer& code = *ctx.Code;
  // With Here at 0x0200 and 4 parameter bytes, the return slot is at 0x0200, StaticBase is 0x0202
  // and the entry is 0x0206. The loop below turns each parameter's offset into an absolute
  // address, which the body then uses.
  ctx.stmt.StaticBase = static_cast<uint16_t>(code.Here() + 2);
  code.EmitFill(0x90, static_cast<uint16_t>(ctx.stmt.ParamBytes + 2));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    p->Value = static_cast<uint16_t>(p->Value + ctx.stmt.StaticBase);
  }
  sub.Address = code.Here();
  if (ctx.stmt.TargetKind == kTargetLibrary) Fatal(ctx, "must be dynamic procedure (use $V+)");
  RunEntryHook(ctx);
  code.EmitByte(0x8F);  // pop word [StaticBase-2]
  code.EmitByte(0x06);
  code.EmitWord(static_cast<uint16_t>(ctx.stmt.StaticBase - 2));
  for (Symbol* p = ctx.Locals->First.get(); p; p = p->Chain.get()) {
    if (p->Kind == ArgumentParam) {
      code.EmitByte(0xA3);  // mov [address], ax
      code.EmitWord(p->Value);
      code.EmitPopAX();
    } else if (p->Kind == InitialisedParam) {
      bool word = p->ParamSize != 1;
      code.EmitByte(word ? 0xC7 : 0xC6);  // mov word/byte [address], imm
      code.EmitByte(0x06);
      code.EmitWord(p->Value);
      uint16_t at = code.Here();
      if (word) code.EmitWord(p->Address);
      else code.EmitByte(static_cast<uint8_t>(p->Address));
      RecordDefaultAddress(*p, at);
    }
  }
}

}  // namespace

// Subtracts n from BP, so a negative n gives the space back.
void EmitAdjustBP(Context& ctx, int16_t n) {
  CodeBuffer& code = *ctx.Code;
  if (FitsSignedByte(n)) {
    code.EmitHex(seq::SubBpImm8);
    code.EmitByte(static_cast<uint8_t>(n));
  } else {
    code.EmitHex(seq::SubBpImm16);
    code.EmitWord(static_cast<uint16_t>(n));
  }
}

void EmitStoreAX(Context& ctx, uint16_t displacement) {
  CodeBuffer& code = *ctx.Code;
  code.EmitByte(0x89);
  if (displacement <= 127) {
    code.EmitByte(0x46);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitByte(0x86);
    code.EmitWord(displacement);
  }
}

uint16_t EmitStoreImmediate(Context& ctx, bool word, uint16_t displacement, uint16_t value) {
  CodeBuffer& code = *ctx.Code;
  code.EmitByte(word ? 0xC7 : 0xC6);
  if (FitsSignedByte(static_cast<int16_t>(displacement))) {
    code.EmitByte(0x46);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitByte(0x86);
    code.EmitWord(displacement);
  }
  // The immediate ends the instruction; its address is returned so that a pending subroutine
  // address can be filled in there.
  uint16_t at = code.Here();
  if (word) code.EmitWord(value);
  else code.EmitByte(static_cast<uint8_t>(value));
  return at;
}

void EmitVectorJump(Context& ctx) {
  // A displacement of 0 jumps to the next instruction, so until it is patched the jump falls
  // through into the subroutine's own body.
  ctx.Code->EmitByte(0xE9);
  ctx.Code->EmitWord(0);
}

void EmitSubEntry(Context& ctx, Symbol& sub) {
  // The previous routine's open range is closed first, or the name record would land inside it.
  if (ctx.stmt.TargetKind == kTargetLibrary) CloseLibraryRoutine(ctx);
  if (ctx.stmt.TargetKind == kTargetLibrary || ctx.options.D) EmitNameRecord(ctx, sub);
  if (ctx.stmt.StaticFrames) EmitStaticEntry(ctx, sub);
  else EmitDynamicEntry(ctx, sub);
}

void EmitSubExit(Context& ctx) {
  if (ctx.stmt.TargetKind != kTargetModule) return;
  CodeBuffer& code = *ctx.Code;
  if (ctx.stmt.StaticFrames) {
    code.EmitByte(0xFF);  // jmp word [StaticBase-2]
    code.EmitByte(0x26);
    code.EmitWord(static_cast<uint16_t>(ctx.stmt.StaticBase - 2));
  } else {
    EmitAdjustBP(ctx, static_cast<int16_t>(-(ctx.stmt.ParamBytes + 2)));
    code.EmitHex(seq::JumpThroughReturnSlot);
  }
}

}  // namespace q7
