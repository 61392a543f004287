#include "parser/expressions/operand_code.h"

#include <string>

#include "codegen/emitters.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "scanner/keywords.h"
#include "symbols/forward_refs.h"
#include "codegen/reference_patching.h"
#include "parser/expressions/string_pool.h"
#include "parser/statements/library_routines.h"

namespace q7 {
namespace {

// The immediate of a string literal's mov until its text is placed.
constexpr uint16_t kStringAddressPlaceholder = 0xFFFF;

bool IsUndefinedSubroutine(const Symbol& symbol) {
  return symbol.Kind == SymbolKind::Sub && symbol.AwaitsAddress();
}

// mov ax, <address of a subroutine defined later>: the immediate waits for it.
void EmitLoadPendingAddress(Context& ctx, Symbol& symbol) {
  CodeBuffer& code = *ctx.Code;
  code.EmitPushAX();
  AddAddressRef(symbol, EmitSetAXPlaceholder(code));
}

void EmitForwardCall(Context& ctx, Symbol& symbol) {
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls " + symbol.Ident.str() + " before its definition");
  AddForwardRef(symbol, ctx.Code->EmitCallPlaceholder());
}

void EmitRoutineWithCode(Context& ctx, Symbol& routine) {
  CodeBuffer& code = *ctx.Code;
  uint16_t size = routine.CodeSize;
  // A routine with parameters addresses them in a frame of its own, which
  // only the linked copy sets up; copied in place it would write into the
  // caller's frame.
  if (size > ctx.options.S || routine.ParamSize != 0) {
    code.EmitCallPlaceholder();
    code.AddLibraryCall(&routine, size);
    return;
  }
  uint16_t start = code.Here();
  code.EmitBytes(routine.CodeBytes, size);
  ResolveBodyAddresses(*ctx.Code, routine, start);
  code.NoteRoutineCopy(RoutineCopy{&routine, start, size, true});
}

void EmitCall(Context& ctx, Symbol& sub) {
  const Symbol* current = ctx.stmt.CurrentSub;
  // A static frame has one return slot; calling itself would overwrite it.
  if (ctx.stmt.StaticFrames && current && current->Ident.str() == sub.Ident.str())
    Fatal(ctx.Report, "invalid call (use $V+)");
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
  ctx.Code->EmitCallRel16(sub.Address);
}

// An undefined name that is a keyword written in the other case, or one
// that misspells a keyword: the keyword was meant, and what follows will be
// reported with another cause.
void WarnIfNearAKeyword(Context& ctx, const std::string& text, const std::optional<SourceMark>& mark) {
  std::string keyword = KeywordInOtherCase(ctx.Scan, text);
  if (!keyword.empty()) {
    WarnAt(ctx.Report, WarningKind::LowerCaseKeyword, "undefined identifier " + text + "; did you mean " + keyword + "?",
           mark);
    return;
  }
  if (!ctx.Report.Options.IsEnabled(WarningKind::KeywordSpelling)) return;
  keyword = KeywordMisspeltAs(ctx.Scan, text);
  if (!keyword.empty())
    WarnAt(ctx.Report, WarningKind::KeywordSpelling, "undefined identifier " + text + "; did you mean " + keyword + "?",
           mark);
}


// mark: where the name was written, which the parser may have read past.
void EmitUndefinedIdentifier(Context& ctx, const std::string& text, bool addressFlag,
                             const std::optional<SourceMark>& mark) {
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls " + text + " before its definition");
  Symbol* symbol = ctx.Symbols->Define(text, SymbolKind::Sub, 1, ctx.stmt.DefaultVisibility);
  if (mark) ctx.Symbols->NoteFirstUse(symbol, *mark);
  if (ctx.Observer) ctx.Observer->Used(*symbol, mark);
  WarnAt(ctx.Report, WarningKind::ForwardCall, "undefined identifier " + text, mark);
  WarnIfNearAKeyword(ctx, text, mark);
  if (addressFlag) EmitLoadPendingAddress(ctx, *symbol);
  else EmitForwardCall(ctx, *symbol);
}

}  // namespace

void EmitLoadConst(Context& ctx, uint16_t value) {
  ctx.Code->EmitPushAX();
  EmitSetAX(*ctx.Code, value);
}

void EmitLoadGlobal(Context& ctx, uint16_t address) {
  ctx.Code->EmitPushAX();
  q7::EmitLoadGlobal(*ctx.Code, address);
}

// In a library routine the string follows the routine wherever it is
// copied, so its address is taken relative to the code that loads it.
void EmitStringLiteral(Context& ctx, std::string_view text) {
  if (!InLibraryRoutine(ctx)) {
    EmitLoadConst(ctx, kStringAddressPlaceholder);
    AddStringFixup(ctx, ctx.Code->Here(), text);
    return;
  }
  CodeBuffer& code = *ctx.Code;
  code.EmitPushAX();
  const uint16_t base = EmitLoadOwnAddress(code);
  EmitAddAX(code, 0);
  AddStringFixup(ctx, code.Here(), text, base);
}

// The access form follows the frame model the subroutine was declared with.
void EmitLocalOperand(Context& ctx, const Symbol& entry, bool addressFlag) {
  CodeBuffer& code = *ctx.Code;
  uint16_t d = entry.FrameOffset;
  code.EmitPushAX();
  // A static frame's slot is a global; a dynamic one lies at BP.
  if (ctx.stmt.StaticFrames) {
    if (addressFlag) EmitSetAX(code, d);
    else q7::EmitLoadGlobal(code, d);
  } else if (addressFlag) {
    EmitFrameSlotAddress(code, d);
  } else {
    EmitLoadFrameSlot(code, d);
  }
}

void EmitSymbolOperand(Context& ctx, Symbol& symbol, bool addressFlag) {
  if (addressFlag) {
    // A routine still carrying its own code has no address yet.
    if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "takes the address of " + symbol.Ident.str());
    if (symbol.Kind == SymbolKind::Sub && symbol.HasCode) Fatal(ctx.Report, "illegal operation");
    if (IsUndefinedSubroutine(symbol)) EmitLoadPendingAddress(ctx, symbol);
    else EmitLoadConst(ctx, symbol.Address);
  } else if (symbol.Kind == SymbolKind::Sub) {
    if (symbol.HasCode) EmitRoutineWithCode(ctx, symbol);
    else EmitCall(ctx, symbol);
  } else {
    if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "uses the global " + symbol.Ident.str());
    EmitLoadGlobal(ctx, symbol.Address);
  }
}

const NameLookup& LookUpNameAgain(const Context& ctx, std::string_view text, NameLookup& lookup) {
  lookup.Generation = LookupGeneration(ctx);
  lookup.Local = ctx.Locals->Find(text);
  lookup.Global = lookup.Local ? nullptr : LookupGlobal(ctx, text);
  return lookup;
}

void GenerateEntry(Context& ctx, ExprEntry& entry, std::string_view text) {
  const bool addressFlag = entry.AddressFlag;
  switch (entry.Class) {
    case tkString:
      if (addressFlag) Fatal(ctx.Report, "illegal operation");
      EmitStringLiteral(ctx, text);
      break;
    case tkIdent: {
      const NameLookup& name = LookUpName(ctx, text, entry.Name);
      if (ctx.Observer && (name.Local || name.Global))
        ctx.Observer->Used(name.Local ? *name.Local : *name.Global, ctx.Sources.MarkAt(entry.Start));
      if (name.Local) EmitLocalOperand(ctx, *name.Local, addressFlag);
      else if (name.Global) EmitSymbolOperand(ctx, *name.Global, addressFlag);
      else EmitUndefinedIdentifier(ctx, std::string(text), addressFlag, ctx.Sources.MarkAt(entry.Start));
      break;
    }
    case tkNumber:
      if (addressFlag) Fatal(ctx.Report, "illegal operation");
      EmitLoadConst(ctx, entry.Number);
      break;
    default:
      Fatal(ctx.Report, "error in expression");
  }
}

}  // namespace q7
