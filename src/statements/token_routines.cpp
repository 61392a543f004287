/*
 * Small parsing steps for punctuation, identifiers and export marks, all working on the one
 * current token in ctx.token. NextToken replaces it and UngetToken hands it back, so each step
 * settles which token the caller finds next. Mismatches end in Fatal.
 */
#include "statements/token_routines.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "scanner/scanner.h"

namespace q7 {

void ExpectKeyword(Context& ctx, uint8_t keyword) {
  if (ctx.token.KeywordIndex != keyword) Fatal(ctx, ActiveKeyword(ctx, keyword) + " expected");
  // Handed back so that the next NextToken delivers the keyword itself again.
  UngetToken(ctx);
}

void ExpectChar(Context& ctx, char ch) {
  NextToken(ctx);
  if (!IsSingle(ctx.token.Text, ch)) Fatal(ctx, std::string(1, ch) + " expected");
}

// On a match the token after ch becomes current; on a miss the token read is handed back.
bool AcceptChar(Context& ctx, char ch) {
  NextToken(ctx);
  if (IsSingle(ctx.token.Text, ch)) {
    NextToken(ctx);
    return true;
  }
  UngetToken(ctx);
  return false;
}

// A bracketed value that is not a number counts as absent (0), so the
// caller's default applies.
uint16_t ReadSizeSuffix(Context& ctx) {
  if (!AcceptChar(ctx, '[')) return 0;
  ExpandConstant(ctx, ctx.token);
  uint16_t value = ctx.token.Class == tkNumber ? ctx.token.Number : 0;
  // For [12], AcceptChar has already made 12 current, so only the closing bracket is left to read.
  ExpectChar(ctx, ']');
  return value;
}

void ExpectIdentifier(Context& ctx) {
  ExpandConstant(ctx, ctx.token);
  if (ctx.token.Class != tkIdent && ctx.token.Class != tkString) Fatal(ctx, "identifier expected");
}

bool AcceptStar(Context& ctx) {
  bool found = AcceptChar(ctx, '*');
  // AcceptChar read one token past the star; it goes back for the next NextToken.
  if (found) UngetToken(ctx);
  return found;
}

void ReadExportMark(Context& ctx, Symbol& symbol) {
  symbol.Visibility = AcceptStar(ctx) ? static_cast<uint8_t>(kPublic) : ctx.stmt.DefaultVisibility;
}

int TopKind(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  return top ? top->Kind : -1;
}

void StatementError(Context& ctx, const std::string& message, int kind) {
  switch (kind) {
    // The cases have no break: they rely on Fatal not returning.
    case kwCycle: Fatal(ctx, "error in cycle statement");
    case kwDo: Fatal(ctx, "error in do statement");
    case kwFor: Fatal(ctx, "error in for statement");
    case kwIf: Fatal(ctx, "error in if statement");
    case kwLoop: Fatal(ctx, "error in loop statement");
    case kwRepeat: Fatal(ctx, "error in repeat statement");
    case kwSub: Fatal(ctx, "error in sub statement");
    case kwUntil: Fatal(ctx, "error in until statement");
    case kwWhile: Fatal(ctx, "error in while statement");
    default: Fatal(ctx, message);
  }
}

}  // namespace q7
