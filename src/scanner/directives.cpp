#include "scanner/directives.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "scanner/scanner.h"

namespace q7 {
namespace {

// A directive's value token may open a comment that holds another directive
// list; legitimate sources never go deeper than that, and the bound keeps
// any input from exhausting the stack.
constexpr uint16_t kMaxDirectiveNesting = 16;

class DirectiveNesting {
 public:
  explicit DirectiveNesting(Context& ctx) : source_(*ctx.CurrentSource) {
    if (source_.DirectiveDepth >= kMaxDirectiveNesting) Fatal(ctx, "directives nested too deep");
    ++source_.DirectiveDepth;
  }
  ~DirectiveNesting() { --source_.DirectiveDepth; }
  DirectiveNesting(const DirectiveNesting&) = delete;
  DirectiveNesting& operator=(const DirectiveNesting&) = delete;

 private:
  SourceFile& source_;
};

uint16_t* NumericOption(Options& options, char letter) {
  switch (letter) {
    case 'R':
      return &options.R;
    case 'A':
      return &options.A;
    case 'S':
      return &options.S;
    default:
      return nullptr;
  }
}

bool* BooleanOption(Options& options, char letter) {
  switch (letter) {
    case 'I':
      return &options.I;
    case 'D':
      return &options.D;
    case 'O':
      return &options.O;
    case 'J':
      return &options.J;
    case 'V':
      return &options.V;
    case 'U':
      return &options.U;
    case '3':
      return &options.Option3;
    case 'C':
      return &options.C;
    default:
      return nullptr;
  }
}

}  // namespace

uint16_t DirectiveNumber(Context& ctx, const std::string& text) {
  if (text.empty()) Fatal(ctx, "illegal number format");
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') Fatal(ctx, "illegal number format");
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFF) Fatal(ctx, "illegal number format");
  }
  return static_cast<uint16_t>(value);
}

void ReadDirective(Context& ctx, char letter) {
  DirectiveNesting nesting(ctx);
  NextToken(ctx);  // the token that begins at the letter; only the letter counts
  NextToken(ctx);  // the value
  const Token& value = ctx.token;
  if (value.Class == tkNumber) {
    uint16_t* option = NumericOption(ctx.options, letter);
    if (!option) Fatal(ctx, "unknown directive");
    *option = DirectiveNumber(ctx, value.Text);
    return;
  }
  if (value.Text.size() > 1) Fatal(ctx, "unknown directive");
  bool* option = BooleanOption(ctx.options, letter);
  if (!option) Fatal(ctx, "unknown directive");
  // An empty value (a string '' or the end of input) is no toggle character.
  SetToggle(ctx, *option, value.Text.empty() ? '\0' : value.Text[0]);
  if (letter == 'C' && ctx.options.C) ctx.options.U = true;
}

void SetToggle(Context& ctx, bool& option, char toggle) {
  switch (toggle) {
    case '+':
      option = true;
      return;
    case '-':
      option = false;
      return;
    case '*':
      option = !option;
      return;
    default:
      Fatal(ctx, "illegal directive toggle");
  }
}

}  // namespace q7
