#include "diagnostics/report.h"
#include "scanner/reader.h"
#include "parser/context.h"
#include "parser/expressions/expression_traps.h"
#include "parser/expressions/string_pool.h"
#include "scanner/scanner.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/library_routines.h"
#include "parser/statements/sub_entry.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

// Reads the name; a name only called so far is taken over, so its waiting
// calls reach this definition. A routine that carries its own code counts
// as defined even when its body is empty (its Address is then its size, 0).
Symbol& DefineSubroutine(Context& ctx) {
  NextToken(ctx.Scan);
  ExpectIdentifier(ctx);
  const std::string name = ctx.Scan.token.Text.str();
  Symbol* sub = LookupGlobal(ctx, name);
  if (!sub) {
    sub = ctx.Symbols->Define(name, SymbolKind::Sub, 1, ctx.stmt.DefaultVisibility);
  } else if (sub->Address != 0 || sub->HasCode) {
    Warn(ctx.Report, WarningKind::Redefinition, "subroutine allready defined");
    sub = ctx.Symbols->Define(name, SymbolKind::Sub, 1, ctx.stmt.DefaultVisibility);
  }
  SetCurrentSub(ctx, sub);
  NoteDefinition(ctx, *sub);
  return *sub;
}

// The default of a "<...>" parameter; the current token is its value.
void ReadParameterDefault(Context& ctx, Symbol& param, uint16_t size) {
  ExpandConstant(ctx, ctx.Scan.token);
  param.Kind = SymbolKind::DefaultParameter;
  const Token& token = ctx.Scan.token;
  if (ctx.Observer) ctx.Observer->DefaultGiven(param, token);
  switch (token.Class) {
    case tkNumber:
      if (size != 1 && size != 2) Fatal(ctx.Report, "parameter is too big");
      param.Default = token.Number;
      break;
    case tkString:
      if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "has an address as a default");
      // An address does not fit a byte.
      if (size == 1) Fatal(ctx.Report, "parameter is too big");
      param.Default = ctx.Code->Here();
      ctx.Code->EmitZString(token.Text);
      break;
    case tkIdent: {
      if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "has an address as a default");
      if (size == 1) Fatal(ctx.Report, "parameter is too big");
      Symbol* global = LookupGlobal(ctx, token.Text);
      if (!global) Fatal(ctx.Report, "unknown identifier");
      NoteUse(ctx, *global);
      param.Default = global->Address;
      if (global->Kind == SymbolKind::Sub && global->AwaitsAddress()) param.PendingAddressOf = global;
      break;
    }
    default:
      Fatal(ctx.Report, "error in declaration");
  }
  ExpectChar(ctx, '>');
  NextToken(ctx.Scan);
}

// var name [[size]] [* | <default>] {, ...} ;
// Returns how many parameters take an argument.
uint16_t ReadParameterList(Context& ctx) {
  uint16_t arguments = 0;
  for (;;) {
    NextToken(ctx.Scan);
    ExpectIdentifier(ctx);
    Symbol* param = ctx.Locals->Add(ctx.Scan.token.Text, SymbolKind::Parameter, ctx.stmt.ParamBytes, kPublic);
    NoteDefinition(ctx, *param);
    uint16_t size = ReadSizeSuffix(ctx);
    if (size == 0) size = 2;
    // The frame holds the parameters and the return address in 16 bits.
    if (ctx.stmt.ParamBytes + size > kMaxParamBytes) Fatal(ctx.Report, "parameters take more than 65533 bytes");
    param->ParamSize = size;
    ctx.stmt.ParamBytes = static_cast<uint16_t>(ctx.stmt.ParamBytes + size);
    NextToken(ctx.Scan);
    if (ctx.Scan.token.Text == "*") {
      param->Kind = SymbolKind::ArgumentParameter;
      ++arguments;
      NextToken(ctx.Scan);
    } else if (ctx.Scan.token.Text == "<") {
      NextToken(ctx.Scan);
      ReadParameterDefault(ctx, *param, size);
    }
    if (ctx.Scan.token.Text != ",") break;
  }
  UngetToken(ctx.Scan);
  ExpectChar(ctx, ';');
  return arguments;
}

}  // namespace

// sub name [*] [[priority]] [var parameters ;] statements ret
void HandleSub(Context& ctx) {
  if (ctx.stmt.CurrentSub) Fatal(ctx.Report, "subroutine can'nt be nested");
  const Keyword opener = ctx.Scan.token.KeywordIndex;  // SUB or VECT
  const std::optional<SourceMark> openedAt = ctx.Sources.Mark();
  Symbol& sub = DefineSubroutine(ctx);
  ReadExportMark(ctx, sub);
  PushBlock(ctx, kwSub);
  TopBlock(ctx)->OpenedBy = opener;
  if (openedAt) TopBlock(ctx)->Opened = *openedAt;
  ctx.stmt.ParamBytes = 0;
  ctx.stmt.StaticFrames = !ctx.options.V;
  ctx.stmt.StaticBase = 0;
  uint8_t priority = static_cast<uint8_t>(ReadSizeSuffix(ctx));
  sub.Priority = priority == 0 ? 1 : priority;
  NextToken(ctx.Scan);
  if (ctx.Scan.token.KeywordIndex == kwVar) {
    // A subroutine without arguments may still take values through its
    // own code; only a count of arguments is checked at calls.
    const DiagnosticOptions& told = ctx.Report.Options;
    const uint16_t arguments = ReadParameterList(ctx);
    if (arguments != 0 && (told.IsEnabled(WarningKind::ArgumentCount) || told.IsEnabled(WarningKind::ForwardArgument))) {
      const ArgumentCount& takes = ctx.stmt.Arguments[&sub] =
          ArgumentCount{sub.Ident.str(), arguments, openedAt.value_or(SourceMark{})};
      if (!ctx.stmt.ForwardArguments.empty() || !ctx.stmt.ForwardCalls.empty())
        WarnOfForwardArguments(ctx, takes.Name, takes);
    }
  } else {
    UngetToken(ctx.Scan);
  }
  EmitSubEntry(ctx, sub);
  if (ctx.Observer) ctx.Observer->Entered(sub);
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
  if (!sub) Fatal(ctx.Report, "error in statement");
  // A static frame has one return slot; a nested call would overwrite it.
  if (ctx.stmt.StaticFrames) Fatal(ctx.Report, "invalid call (use $V+)");
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "calls itself");
  ctx.Code->EmitCallRel16(sub->Address);
}

// ret: end of the subroutine
void HandleRet(Context& ctx) {
  if (TopKind(ctx) != kwSub) StatementError(ctx, "return without sub", TopKind(ctx));
  ctx.Locals->Clear();
  PopBlock(ctx);
  EmitSubExit(ctx);
  if (ctx.stmt.Target == TargetKind::Library) {
    EndLibraryRoutine(ctx, *ctx.stmt.CurrentSub);
    SkipPendingCode(ctx);
  }
  FlushStrings(ctx);
  ctx.Code->FlushLibraryCalls();
  SetCurrentSub(ctx, nullptr);
}

}  // namespace q7
