#include "parser/expressions/expression_parser.h"
#include "scanner/reader.h"

#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/expressions/expression_traps.h"
#include "parser/expressions/operand_code.h"
#include "scanner/scanner.h"

namespace q7 {
namespace {

// A subroutine's declared priority; every operand (a string, an @ operand,
// a parameter, a number) is -1, whatever its text happens to name.
int EntryPriority(const Context& ctx, ExprEntry& entry, std::string_view text) {
  if (entry.Class != tkIdent || entry.AddressFlag) return -1;
  const NameLookup& name = LookUpName(ctx, text, entry.Name);
  if (name.Global && name.Global->Kind == SymbolKind::Sub) return static_cast<int16_t>(name.Global->Priority);
  return -1;
}

class ParseRun {
 public:
  explicit ParseRun(Context& ctx) : ctx_(ctx), parser_(*ctx.Parser) {}

  void Run() {
    bool addressFlag = false;
    bool afterName = false;  // the token before was a name
    const bool watch = ExpressionTrapsWatched(ctx_);
    for (;;) {
      NextToken(ctx_.Scan);
      ExpandConstant(ctx_, ctx_.Scan.token);
      const Token& token = ctx_.Scan.token;
      // A string literal is an operand whatever its text.
      const bool punctuation = token.Class != tkString;
      const std::string_view text = token.Text;
      if (addressFlag && punctuation && !text.empty() && std::string_view("(),;@").find(text[0]) != std::string_view::npos)
        Fatal(ctx_.Report, "operand expected");
      if (token.Class == tkKeyword) break;
      const bool nameBefore = afterName;
      afterName = false;
      if (punctuation && IsSingle(text, '@')) {
        addressFlag = true;
      } else if (punctuation && IsSingle(text, '(')) {
        LevelUsed() = true;  // the group stands at the level it opens in
        parser_.ParenMarks.emplace_back().Depth = parser_.Entries.size();
        if (watch) WatchCallOpening(ctx_, parser_, parser_.ParenMarks.back(), nameBefore);
      } else if (punctuation && IsSingle(text, ')')) {
        if (parser_.ParenMarks.empty()) Fatal(ctx_.Report, ") without (");
        ReduceToBase();
        if (watch) WatchCallClosing(ctx_, parser_.ParenMarks.back());
        parser_.ParenMarks.pop_back();
      } else if (punctuation && (IsSingle(text, ';') || IsSingle(text, ','))) {
        ReduceToBase();
        if (IsSingle(text, ';')) break;
        // What follows a comma starts afresh; a call counts what it ended.
        if (!parser_.ParenMarks.empty() && parser_.ParenMarks.back().Used) ++parser_.ParenMarks.back().Arguments;
        LevelUsed() = false;
      } else {
        ExprEntry entry = NewEntry(token, addressFlag);
        entry.First = !LevelUsed();
        if (watch) WatchNewcomer(ctx_, parser_, entry, token, nameBefore);
        // Both sides are asked anew each time: generating an entry can
        // define the newcomer's name (an undefined identifier), which the
        // lookup notices and looks up again.
        while (!AtParenBase() && TopPriority() <= EntryPriority(ctx_, entry, parser_.TextOf(entry))) {
          if (watch) WatchGeneration(ctx_, parser_, parser_.Entries.back(), entry);
          GenerateTop();
        }
        parser_.Entries.push_back(entry);
        LevelUsed() = true;
        afterName = entry.Class == tkIdent && !addressFlag;
        addressFlag = false;
      }
    }
    if (!parser_.ParenMarks.empty()) Fatal(ctx_.Report, ") expected");
    ReduceToBase();
    if (ctx_.Scan.token.Class == tkKeyword) UngetToken(ctx_.Scan);
  }

 private:
  std::size_t ParenBase() const { return parser_.ParenMarks.empty() ? 0 : parser_.ParenMarks.back().Depth; }
  bool& LevelUsed() { return parser_.ParenMarks.empty() ? parser_.BaseUsed : parser_.ParenMarks.back().Used; }
  bool AtParenBase() const { return parser_.Entries.size() <= ParenBase(); }
  int TopPriority() {
    ExprEntry& top = parser_.Entries.back();
    return EntryPriority(ctx_, top, parser_.TextOf(top));
  }
  // Generating an entry never touches the parser's stacks, so the entry is
  // generated where it stands.
  void GenerateTop() {
    ExprEntry& entry = parser_.Entries.back();
    GenerateEntry(ctx_, entry, parser_.TextOf(entry));
    parser_.Entries.pop_back();
  }
  // The entry of an operand token, its text kept with the parser's texts
  // just past the text of the entry on top, so the texts hold no more than
  // the stack's own (and the newcomer's).
  ExprEntry NewEntry(const Token& token, bool addressFlag) {
    const std::vector<ExprEntry>& entries = parser_.Entries;
    parser_.Texts.resize(entries.empty() ? 0 : entries.back().TextStart + entries.back().TextSize);
    ExprEntry entry;
    entry.Class = token.Class;
    entry.AddressFlag = addressFlag;
    entry.Number = token.Number;
    entry.Start = ctx_.Sources.Top()->TokenStart;
    // Only names and strings are generated from their text; any other
    // entry keeps an empty one where the next text goes.
    entry.TextStart = static_cast<uint32_t>(parser_.Texts.size());
    if (token.Class == tkIdent || token.Class == tkString) {
      entry.TextSize = static_cast<uint32_t>(token.Text.size());
      parser_.Texts.append(token.Text);
    }
    return entry;
  }
  void ReduceToBase() {
    while (!AtParenBase()) GenerateTop();
  }

  Context& ctx_;
  ExprParser& parser_;
};

}  // namespace

void CompileExpression(Context& ctx) {
  UngetToken(ctx.Scan);
  // A failed statement ends the compile; leave the parser empty regardless.
  struct Reset {
    ExprParser& parser;
    ~Reset() {
      parser.Entries.clear();
      parser.ParenMarks.clear();
      parser.Texts.clear();
      parser.BaseUsed = false;
      parser.AndOrWarned = false;
    }
  } reset{*ctx.Parser};
  ParseRun(ctx).Run();
}

}  // namespace q7
