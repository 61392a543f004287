#include "scanner/directives.h"

#include "diagnostics/report.h"
#include "scanner/scanner.h"

namespace q7 {
namespace {

// A directive's value token may open a comment that holds another directive
// list; legitimate sources never go deeper than that, and the bound keeps
// any input from exhausting the stack.
constexpr uint16_t kMaxDirectiveNesting = 16;

class DirectiveNesting {
 public:
  explicit DirectiveNesting(Scanner& scan) : source_(*scan.Sources.Top()) {
    if (source_.DirectiveDepth >= kMaxDirectiveNesting) Fatal(scan.Report, "directives nested too deep");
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

uint16_t DirectiveNumber(Scanner& scan, const std::string& text) {
  if (text.empty()) Fatal(scan.Report, "illegal number format");
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') Fatal(scan.Report, "illegal number format");
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFF) Fatal(scan.Report, "illegal number format");
  }
  return static_cast<uint16_t>(value);
}

void ReadDirective(Scanner& scan, char letter) {
  DirectiveNesting nesting(scan);
  NextToken(scan);  // the token that begins at the letter; only the letter counts
  // A letter that is no directive at all is the fault itself; one of the
  // other kind is at fault only with its value, so that is shown.
  if (!NumericOption(scan.options, letter) && !BooleanOption(scan.options, letter)) {
    const auto letterMark = scan.Report.Mark();
    NextToken(scan);  // the classic report stands at the value
    FatalAtMark(scan.Report, "unknown directive", letterMark);
  }
  NextToken(scan);  // the value
  const Token& value = scan.token;
  if (value.Class == tkNumber) {
    uint16_t* option = NumericOption(scan.options, letter);
    if (!option) Fatal(scan.Report, "unknown directive");
    *option = DirectiveNumber(scan, value.Text.str());
    return;
  }
  if (value.Text.size() > 1) Fatal(scan.Report, "unknown directive");
  bool* option = BooleanOption(scan.options, letter);
  if (!option) Fatal(scan.Report, "unknown directive");
  // An empty value (a string '' or the end of input) is no toggle character.
  SetToggle(scan, *option, value.Text.empty() ? '\0' : value.Text[0]);
  if (letter == 'C' && scan.options.C) scan.options.U = true;
}

void SetToggle(Scanner& scan, bool& option, char toggle) {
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
      Fatal(scan.Report, "illegal directive toggle");
  }
}

}  // namespace q7
