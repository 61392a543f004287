#include "expressions/operand_code.h"

#include <string>

#include "codegen/byte_sequences.h"
#include "diagnostics/report.h"
#include "driver/context.h"
#include "symbols/forward_refs.h"
#include "expressions/string_pool.h"
#include "statements/library_routines.h"

namespace q7 {
namespace {

// mov ax, value (xor ax, ax for 0), without the push.
void EmitSetAX(CodeBuffer& code, uint16_t value) {
  if (value == 0) {
    code.EmitByte(0x33);
    code.EmitByte(0xC0);
  } else {
    code.EmitByte(0xB8);
    code.EmitWord(value);
  }
}

bool IsUndefinedSubroutine(const Symbol& symbol) {
  return symbol.Kind == kwSub && symbol.HasCode == 0 && symbol.Address == 0;
}

// mov ax, <address of a subroutine defined later>: the immediate waits for it.
void EmitLoadPendingAddress(Context& ctx, Symbol& symbol) {
  CodeBuffer& code = *ctx.Code;
  code.EmitPushAX();
  code.EmitByte(0xB8);
  AddAddressRef(symbol, code.Here());
  code.EmitWord(0);
}

void EmitForwardCall(Context& ctx, Symbol& symbol) {
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls " + symbol.Ident.str() + " before its definition");
  CodeBuffer& code = *ctx.Code;
  code.EmitByte(0xE8);
  code.EmitWord(0);
  AddForwardRef(symbol, code.Here());
}

void EmitRoutineWithCode(Context& ctx, Symbol& routine) {
  CodeBuffer& code = *ctx.Code;
  uint16_t size = routine.Address;
  // A routine with parameters addresses them in a frame of its own, which
  // only the linked copy sets up; copied in place it would write into the
  // caller's frame.
  if (size > ctx.options.S || routine.ParamSize != 0) {
    code.EmitByte(0xE8);
    code.EmitWord(0);
    code.AddLibraryCall(&routine, size);
    return;
  }
  uint16_t start = code.Here();
  code.EmitBytes(routine.CodeBytes, size);
  ResolveBodyAddresses(ctx, routine, start);
}

void EmitCall(Context& ctx, Symbol& sub) {
  const Symbol* current = ctx.stmt.CurrentSub;
  // A static frame has one return slot; calling itself would overwrite it.
  if (ctx.stmt.StaticFrames && current && current->Ident.str() == sub.Ident.str())
    Fatal(ctx, "invalid call (use $V+)");
  // In a library every routine defined before carries its code by now;
  // a plain call could only reach the library's own address space.
  if (InLibraryRoutine(ctx) && sub.Address != 0) {
    if (&sub == current) RefuseInLibraryRoutine(ctx, "calls itself");
    RefuseInLibraryRoutine(ctx, "calls " + sub.Ident.str() + " outside the library");
  }
  if (sub.Address == 0) {
    EmitForwardCall(ctx, sub);
    return;
  }
  CodeBuffer& code = *ctx.Code;
  code.EmitByte(0xE8);
  code.EmitWord(static_cast<uint16_t>(sub.Address - (code.Here() + 2)));
}

void EmitUndefinedIdentifier(Context& ctx, const std::string& text, bool addressFlag) {
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls " + text + " before its definition");
  Symbol* symbol = ctx.Symbols->Define(text, kwSub, 1, ctx.stmt.DefaultVisibility);
  Warn(ctx, "undefined identifier " + text);
  if (addressFlag) EmitLoadPendingAddress(ctx, *symbol);
  else EmitForwardCall(ctx, *symbol);
}

uint16_t DecimalValue(const std::string& text) {
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = (value * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFF;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

void EmitLoadConst(Context& ctx, uint16_t value) {
  ctx.Code->EmitPushAX();
  EmitSetAX(*ctx.Code, value);
}

void EmitLoadGlobal(Context& ctx, uint16_t address) {
  ctx.Code->EmitPushAX();
  ctx.Code->EmitByte(0xA1);
  ctx.Code->EmitWord(address);
}

// In a library routine the string follows the routine wherever it is
// copied, so its address is taken relative to the code that loads it.
void EmitStringLiteral(Context& ctx, const std::string& text) {
  if (!InLibraryRoutine(ctx)) {
    EmitLoadConst(ctx, 0xFFFF);
    AddStringFixup(ctx, ctx.Code->Here(), text);
    return;
  }
  CodeBuffer& code = *ctx.Code;
  code.EmitPushAX();
  code.EmitHex(seq::LoadOwnAddress);
  const uint16_t base = static_cast<uint16_t>(code.Here() - 1);
  code.EmitHex(seq::AddAxImm16);
  code.EmitWord(0);
  AddStringFixup(ctx, code.Here(), text, base);
}

// The access form follows the frame model the subroutine was declared with.
void EmitLocalOperand(Context& ctx, const Symbol& entry, bool addressFlag) {
  CodeBuffer& code = *ctx.Code;
  uint16_t d = entry.Value;
  code.EmitPushAX();
  if (ctx.stmt.StaticFrames) {
    if (addressFlag) {
      EmitSetAX(code, d);
    } else {
      code.EmitByte(0xA1);
      code.EmitWord(d);
    }
  } else if (addressFlag) {
    code.EmitByte(0x8B);  // mov ax, bp
    code.EmitByte(0xC5);
    if (d != 0) {
      code.EmitByte(0x05);  // add ax, d
      code.EmitWord(d);
    }
  } else if (d <= 127) {
    code.EmitByte(0x8B);  // mov ax, [bp+d8]
    code.EmitByte(0x46);
    code.EmitByte(static_cast<uint8_t>(d));
  } else {
    code.EmitByte(0x8B);  // mov ax, [bp+d16]
    code.EmitByte(0x86);
    code.EmitWord(d);
  }
}

void EmitSymbolOperand(Context& ctx, Symbol& symbol, bool addressFlag) {
  if (addressFlag) {
    // A routine still carrying its own code has no address yet.
    if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "takes the address of " + symbol.Ident.str());
    if (symbol.Kind == kwSub && symbol.HasCode) Fatal(ctx, "illegal operation");
    if (IsUndefinedSubroutine(symbol)) EmitLoadPendingAddress(ctx, symbol);
    else EmitLoadConst(ctx, symbol.Address);
  } else if (symbol.Kind == kwSub) {
    if (symbol.HasCode) EmitRoutineWithCode(ctx, symbol);
    else EmitCall(ctx, symbol);
  } else {
    if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "uses the global " + symbol.Ident.str());
    EmitLoadGlobal(ctx, symbol.Address);
  }
}

void GenerateEntry(Context& ctx, const std::string& text, TokenClass cls, bool addressFlag) {
  switch (cls) {
    case tkString:
      if (addressFlag) Fatal(ctx, "illegal operation");
      EmitStringLiteral(ctx, text);
      break;
    case tkIdent:
      if (const Symbol* param = ctx.Locals->Find(text)) EmitLocalOperand(ctx, *param, addressFlag);
      else if (Symbol* symbol = ctx.Symbols->Lookup(text)) EmitSymbolOperand(ctx, *symbol, addressFlag);
      else EmitUndefinedIdentifier(ctx, text, addressFlag);
      break;
    case tkNumber:
      if (addressFlag) Fatal(ctx, "illegal operation");
      EmitLoadConst(ctx, DecimalValue(text));
      break;
    default:
      Fatal(ctx, "error in expression");
  }
}

}  // namespace q7
