#include "parser/statements/token_routines.h"

#include "diagnostics/report.h"
#include "parser/context.h"
#include "scanner/scanner.h"

namespace q7 {

void ExpectKeyword(Context& ctx, Keyword keyword) {
  if (ctx.Scan.token.KeywordIndex != keyword) Fatal(ctx.Report, ActiveKeyword(ctx.Scan, keyword) + " expected");
  UngetToken(ctx.Scan);
}

void ExpectChar(Context& ctx, char ch) {
  NextToken(ctx.Scan);
  if (!IsSingle(ctx.Scan.token.Text, ch)) Fatal(ctx.Report, std::string(1, ch) + " expected");
}

bool AcceptChar(Context& ctx, char ch) {
  NextToken(ctx.Scan);
  if (IsSingle(ctx.Scan.token.Text, ch)) {
    NextToken(ctx.Scan);
    return true;
  }
  UngetToken(ctx.Scan);
  return false;
}

// A bracketed value that is not a number counts as absent (0), so the
// caller's default applies.
uint16_t ReadSizeSuffix(Context& ctx) {
  if (!AcceptChar(ctx, '[')) return 0;
  ExpandConstant(ctx, ctx.Scan.token);
  uint16_t value = ctx.Scan.token.Class == tkNumber ? ctx.Scan.token.Number : 0;
  ExpectChar(ctx, ']');
  return value;
}

void ExpectIdentifier(Context& ctx) {
  ExpandConstant(ctx, ctx.Scan.token);
  if (ctx.Scan.token.Class != tkIdent && ctx.Scan.token.Class != tkString) Fatal(ctx.Report, "identifier expected");
}

bool AcceptStar(Context& ctx) {
  bool found = AcceptChar(ctx, '*');
  if (found) UngetToken(ctx.Scan);
  return found;
}

void ReadExportMark(Context& ctx, Symbol& symbol) {
  symbol.Visibility = AcceptStar(ctx) ? kPublic : ctx.stmt.DefaultVisibility;
}

Keyword TopKind(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  return top ? top->Kind : kwNone;
}

void StatementError(Context& ctx, const std::string& message, Keyword kind) {
  switch (kind) {
    case kwCycle: Fatal(ctx.Report, "error in cycle statement");
    case kwDo: Fatal(ctx.Report, "error in do statement");
    case kwFor: Fatal(ctx.Report, "error in for statement");
    case kwIf: Fatal(ctx.Report, "error in if statement");
    case kwLoop: Fatal(ctx.Report, "error in loop statement");
    case kwRepeat: Fatal(ctx.Report, "error in repeat statement");
    case kwSub: Fatal(ctx.Report, "error in sub statement");
    case kwUntil: Fatal(ctx.Report, "error in until statement");
    case kwWhile: Fatal(ctx.Report, "error in while statement");
    default: Fatal(ctx.Report, message);
  }
}

}  // namespace q7
