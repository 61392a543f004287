/*
 * These helpers work on the scanner's single current token and its give-back, and each leaves the
 * scanner where its callers expect it. Optional syntax is tried with AcceptChar, on which the size
 * suffix and the star test are built, and a mismatch gives the token back. Required syntax ends in
 * a fatal report instead.
 */
#include "parser/statements/token_routines.h"
#include "scanner/reader.h"

#include "diagnostics/report.h"
#include "parser/context.h"
#include "scanner/scanner.h"

namespace q7 {

void ExpectKeyword(Context& ctx, Keyword keyword) {
  if (ctx.Scan.token.KeywordIndex != keyword) Fatal(ctx.Report, ActiveKeyword(ctx.Scan, keyword) + " expected");
  UngetToken(ctx.Scan);
}

void ExpectChar(Context& ctx, char ch) {
  // The matched character stays the current token, so the caller's next NextToken moves past it.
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
  // On success AcceptChar has already read the token after "[", so the value is current here.
  // "[2]" gives 2 and leaves "]" current.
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
  // AcceptChar has read one token past the star; giving it back means the caller's next NextToken
  // delivers the same token whether or not a star was there.
  if (found) UngetToken(ctx.Scan);
  return found;
}

void ReadExportMark(Context& ctx, Symbol& symbol) {
  // Overwrites the visibility even of a symbol that earlier calls created.
  symbol.Visibility = AcceptStar(ctx) ? kPublic : ctx.stmt.DefaultVisibility;
}

Keyword TopKind(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  return top ? top->Kind : kwNone;
}

void StatementError(Context& ctx, const std::string& message, Keyword kind) {
  // The kind's own text wins over message: "ret" inside an open if reports "error in if
  // statement", while with no open block the kind is kwNone and "return without sub" is used.
  const char* wrong = nullptr;
  switch (kind) {
    case kwCycle: wrong = "error in cycle statement"; break;
    case kwDo: wrong = "error in do statement"; break;
    case kwFor: wrong = "error in for statement"; break;
    case kwIf: wrong = "error in if statement"; break;
    case kwLoop: wrong = "error in loop statement"; break;
    case kwRepeat: wrong = "error in repeat statement"; break;
    case kwSub: wrong = "error in sub statement"; break;
    case kwUntil: wrong = "error in until statement"; break;
    case kwWhile: wrong = "error in while statement"; break;
    default: break;
  }
  // The construct still open is what the statement did not fit.
  std::vector<DiagnosticNote> notes;
  if (const BlockFrame* top = TopBlock(ctx); top && top->Kind != kwSub) notes.push_back(OpenFrameNote(ctx, *top));
  FatalWithNotes(ctx.Report, wrong ? wrong : message, std::nullopt, std::move(notes));
}

}  // namespace q7
