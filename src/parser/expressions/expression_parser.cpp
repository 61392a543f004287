#include "parser/expressions/expression_parser.h"

#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/expressions/operand_code.h"
#include "scanner/scanner.h"

namespace q7 {
namespace {

// A subroutine's declared priority; every operand (a string, an @ operand,
// a parameter, a number) is -1, whatever its text happens to name.
int EntryPriority(Context& ctx, const std::string& text, TokenClass cls, bool addressFlag) {
  if (cls != tkIdent || addressFlag || ctx.Locals->Find(text)) return -1;
  Symbol* symbol = LookupGlobal(ctx, text);
  if (symbol && symbol->Kind == SymbolKind::Sub) return static_cast<int16_t>(symbol->Value);
  return -1;
}

class ParseRun {
 public:
  explicit ParseRun(Context& ctx) : ctx_(ctx), parser_(*ctx.Parser) {}

  void Run() {
    bool addressFlag = false;
    for (;;) {
      NextToken(ctx_.Scan);
      ctx_.Constants.Expand(ctx_.Scan.token);
      const Token& token = ctx_.Scan.token;
      // A string literal is an operand whatever its text.
      const bool punctuation = token.Class != tkString;
      const std::string& text = token.Text;
      if (addressFlag && punctuation && !text.empty() && std::string_view("(),;@").find(text[0]) != std::string_view::npos)
        Fatal(ctx_.Report, "operand expected");
      if (token.Class == tkKeyword) break;
      if (punctuation && IsSingle(text, '@')) {
        addressFlag = true;
      } else if (punctuation && IsSingle(text, '(')) {
        parser_.ParenMarks.push_back(parser_.Entries.size());
      } else if (punctuation && IsSingle(text, ')')) {
        if (parser_.ParenMarks.empty()) Fatal(ctx_.Report, ") without (");
        ReduceToBase();
        parser_.ParenMarks.pop_back();
      } else if (punctuation && (IsSingle(text, ';') || IsSingle(text, ','))) {
        ReduceToBase();
        if (IsSingle(text, ';')) break;
      } else {
        // Both sides are looked up anew each time: generating an entry can
        // define the newcomer's name (an undefined identifier).
        while (!AtParenBase() && TopPriority() <= EntryPriority(ctx_, text, token.Class, addressFlag)) GenerateTop();
        parser_.Entries.push_back(ExprEntry{token.Class, addressFlag, text, token.Number, ctx_.Sources.Top()->tokenStart});
        addressFlag = false;
      }
    }
    if (!parser_.ParenMarks.empty()) Fatal(ctx_.Report, ") expected");
    ReduceToBase();
    if (ctx_.Scan.token.Class == tkKeyword) UngetToken(ctx_.Scan);
  }

 private:
  std::size_t ParenBase() const { return parser_.ParenMarks.empty() ? 0 : parser_.ParenMarks.back(); }
  bool AtParenBase() const { return parser_.Entries.size() <= ParenBase(); }
  int TopPriority() const {
    const ExprEntry& top = parser_.Entries.back();
    return EntryPriority(ctx_, top.Text, top.Class, top.AddressFlag);
  }
  void GenerateTop() {
    ExprEntry entry = std::move(parser_.Entries.back());
    parser_.Entries.pop_back();
    GenerateEntry(ctx_, entry);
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
    }
  } reset{*ctx.Parser};
  ParseRun(ctx).Run();
}

}  // namespace q7
