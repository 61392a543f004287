/*
 * Compiles const and var declarations; type and new produce nothing. A const emits no code: the
 * token after its = goes into the constant table under the name. A var becomes a global symbol
 * whose storage lies in the code stream itself, at the position where the declaration is read.
 * That is why var is refused inside a subroutine, and why it first lets an open library routine
 * jump over the bytes to come.
 */
#include "diagnostics/report.h"
#include "scanner/reader.h"
#include "parser/context.h"
#include "symbols/forward_refs.h"
#include "parser/expressions/string_pool.h"
#include "scanner/scanner.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/library_routines.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

// Initial bytes of a variable: "<" items ">" adding up to size, else zeros.
void EmitInitialData(Context& ctx, uint16_t size) {
  CodeBuffer& code = *ctx.Code;
  if (!AcceptChar(ctx, '<')) {
    code.EmitFill(0, size);
    return;
  }
  uint32_t count = 0;
  do {
    Token& token = ctx.Scan.token;
    ExpandConstant(ctx, token);
    switch (token.Class) {
      case tkString:
        code.EmitWord(0);
        // The fixup is given the position just past the placeholder word, while the address
        // reference below is given the word's own position, before it is emitted.
        AddStringFixup(ctx, code.Here(), token.Text);
        count += 2;
        break;
      case tkIdent: {
        Symbol* symbol = LookupGlobal(ctx, token.Text);
        if (!symbol) Fatal(ctx.Report, "unknown identifier");
        NoteUse(ctx, *symbol);
        if (symbol->Kind == SymbolKind::Sub && symbol->AwaitsAddress())
          AddAddressRef(*symbol, code.Here());
        code.EmitWord(symbol->Address);
        count += 2;
        break;
      }
      case tkNumber:
        // Numbers are words only when the variable is exactly two bytes; at size 4, four numbers
        // fill one byte each, and a number above 255 keeps its low byte.
        if (size == 2) {
          code.EmitWord(token.Number);
          count += 2;
        } else {
          code.EmitByte(static_cast<uint8_t>(token.Number));
          count += 1;
        }
        break;
      default:
        Fatal(ctx.Report, "error in declaration");
    }
    NextToken(ctx.Scan);
  } while (count != size);
  // The loop has already read the token after the last item, so it goes back for ExpectChar to
  // read.
  UngetToken(ctx.Scan);
  ExpectChar(ctx, '>');
}

}  // namespace

// const name = token {, name = token}
void HandleConst(Context& ctx) {
  NextToken(ctx.Scan);
  do {
    std::string name = ctx.Scan.token.Text.str();
    // Marked before the = is read, so that the observer is told the place of the name.
    const std::optional<SourceMark> at = ctx.Observer ? ctx.Sources.Mark() : std::nullopt;
    ExpectChar(ctx, '=');
    NextToken(ctx.Scan);
    ctx.Constants.Add(name, ctx.Scan.token);
    if (ctx.Observer) ctx.Observer->DefinedConstant(name, ctx.Scan.token, at);
  } while (AcceptChar(ctx, ','));
}

// var name [[size]] [<items>] {, ...} ;
void HandleVar(Context& ctx) {
  if (ctx.stmt.CurrentSub) Fatal(ctx.Report, "identifier cann't be define here");
  SkipToRangeEnd(ctx);
  NextToken(ctx.Scan);
  do {
    ExpectIdentifier(ctx);
    const std::string name = ctx.Scan.token.Text.str();
    if (LookupGlobal(ctx, name)) Fatal(ctx.Report, "identifier(" + name + ") allready defined");
    Symbol* variable = ctx.Symbols->Define(name, SymbolKind::Var, 1, ctx.stmt.DefaultVisibility);
    NoteDefinition(ctx, *variable);
    uint16_t size = ReadSizeSuffix(ctx);
    // A size of 0 from ReadSizeSuffix stands for one word.
    if (size == 0) size = 2;
    variable->Address = ctx.Code->Here();
    EmitInitialData(ctx, size);
  } while (AcceptChar(ctx, ','));
  ExpectChar(ctx, ';');
}

// type, new: accepted and ignored
void HandleType(Context&) {}
void HandleNew(Context&) {}

}  // namespace q7
