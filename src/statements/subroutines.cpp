#include "codegen/byte_sequences.h"
#include "diagnostics/report.h"
#include "driver/context.h"
#include "expressions/string_pool.h"
#include "scanner/scanner.h"
#include "statements/keyword_handlers.h"
#include "statements/library_routines.h"
#include "statements/sub_entry.h"
#include "statements/token_routines.h"

namespace q7 {
namespace {

// Reads the name; a name only called so far is taken over, so its waiting
// calls reach this definition. A routine that carries its own code counts
// as defined even when its body is empty (its Address is then its size, 0).
Symbol& DefineSubroutine(Context& ctx) {
  NextToken(ctx);
  ExpectIdentifier(ctx);
  const std::string name = ctx.token.Text;
  Symbol* sub = ctx.Symbols->Lookup(name);
  if (!sub) {
    sub = ctx.Symbols->Define(name, kwSub, 1, ctx.stmt.DefaultVisibility);
  } else if (sub->Address != 0 || sub->HasCode != 0) {
    Warn(ctx, "subroutine allready defined");
    sub = ctx.Symbols->Define(name, kwSub, 1, ctx.stmt.DefaultVisibility);
  }
  ctx.stmt.CurrentSub = sub;
  return *sub;
}

// The default of a "<...>" parameter; the current token is its value.
void ReadParameterDefault(Context& ctx, Symbol& param, uint16_t size) {
  ExpandConstant(ctx, ctx.token);
  param.Kind = InitialisedParam;
  const Token& token = ctx.token;
  switch (token.Class) {
    case tkNumber:
      if (size != 1 && size != 2) Fatal(ctx, "parameter is too big");
      param.Address = token.Number;
      break;
    case tkString:
      if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "has an address as a default");
      // An address does not fit a byte.
      if (size == 1) Fatal(ctx, "parameter is too big");
      param.Address = ctx.Code->Here();
      ctx.Code->EmitZString(token.Text);
      break;
    case tkIdent: {
      if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "has an address as a default");
      if (size == 1) Fatal(ctx, "parameter is too big");
      Symbol* global = ctx.Symbols->Lookup(token.Text);
      if (!global) Fatal(ctx, "unknown identifier");
      param.Address = global->Address;
      if (global->Kind == kwSub && global->HasCode == 0 && global->Address == 0) param.PendingAddressOf = global;
      break;
    }
    default:
      Fatal(ctx, "error in declaration");
  }
  ExpectChar(ctx, '>');
  NextToken(ctx);
}

// var name [[size]] [* | <default>] {, ...} ;
void ReadParameterList(Context& ctx) {
  for (;;) {
    NextToken(ctx);
    ExpectIdentifier(ctx);
    Symbol* param = ctx.Locals->Add(ctx.token.Text, 0, ctx.stmt.ParamBytes, kPublic);
    uint16_t size = ReadSizeSuffix(ctx);
    if (size == 0) size = 2;
    param->ParamSize = size;
    ctx.stmt.ParamBytes = static_cast<uint16_t>(ctx.stmt.ParamBytes + size);
    NextToken(ctx);
    if (ctx.token.Text == "*") {
      param->Kind = ArgumentParam;
      NextToken(ctx);
    } else if (ctx.token.Text == "<") {
      NextToken(ctx);
      ReadParameterDefault(ctx, *param, size);
    }
    if (ctx.token.Text != ",") break;
  }
  UngetToken(ctx);
  ExpectChar(ctx, ';');
}

}  // namespace

// sub name [*] [[priority]] [var parameters ;] statements ret
void HandleSub(Context& ctx) {
  if (ctx.stmt.CurrentSub) Fatal(ctx, "subroutine can'nt be nested");
  Symbol& sub = DefineSubroutine(ctx);
  ReadExportMark(ctx, sub);
  PushBlock(ctx, kwSub);
  ctx.stmt.ParamBytes = 0;
  ctx.stmt.StaticFrames = !ctx.options.V;
  ctx.stmt.StaticBase = 0;
  uint8_t priority = static_cast<uint8_t>(ReadSizeSuffix(ctx));
  sub.Value = priority == 0 ? 1 : priority;
  NextToken(ctx);
  if (ctx.token.KeywordIndex == kwVar) ReadParameterList(ctx);
  else UngetToken(ctx);
  EmitSubEntry(ctx, sub);
}

// vect name ... ret: a subroutine entered through a patchable near jump
void HandleVect(Context& ctx) {
  ctx.stmt.EntryHook = EntryHookKind::VectorJump;
  HandleSub(ctx);
  ctx.stmt.EntryHook = EntryHookKind::Nothing;
}

// recur: call the subroutine being compiled
void HandleRecur(Context& ctx) {
  Symbol* sub = ctx.stmt.CurrentSub;
  if (!sub) Fatal(ctx, "error in statement");
  // A static frame has one return slot; a nested call would overwrite it.
  if (ctx.stmt.StaticFrames) Fatal(ctx, "invalid call (use $V+)");
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls itself");
  CodeBuffer& code = *ctx.Code;
  code.EmitByte(0xE8);
  code.EmitWord(static_cast<uint16_t>(sub->Address - (code.Here() + 2)));
}

// ret: end of the subroutine
void HandleRet(Context& ctx) {
  if (TopKind(ctx) != kwSub) StatementError(ctx, "return without sub", TopKind(ctx));
  ctx.Locals->Clear();
  PopBlock(ctx);
  EmitSubExit(ctx);
  if (ctx.stmt.TargetKind == kTargetLibrary) {
    EndLibraryRoutine(ctx, *ctx.stmt.CurrentSub);
    SkipPendingCode(ctx);
  }
  FlushStrings(ctx);
  ctx.Code->FlushLibraryCalls();
  ctx.stmt.CurrentSub = nullptr;
}

}  // namespace q7
