#include "scanner/scanner.h"

#include <optional>
#include <string>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "scanner/directives.h"
#include "scanner/keywords.h"
#include "scanner/source_stack.h"

namespace q7 {
namespace {

// Indexed by radix index: 0 binary, 1 octal, 2 decimal, 3 hexadecimal.
constexpr char kMaxDigit[] = "179F";
constexpr unsigned kRadixBase[] = {2, 8, 10, 16};
constexpr unsigned kDecimal = 2;

bool ContinuesWord(char c) {
  CharClass cls = ClassOf(c);
  return cls == ccLetter || cls == ccDigit;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only these lower-case letters after a leading 0 choose a radix.
std::optional<unsigned> RadixPrefix(char c) {
  switch (c) {
    case 'h':
    case 'x':
      return 3;
    case 'd':
    case 'e':
      return 2;
    case 'o':
      return 1;
    case 'b':
      return 0;
    default:
      return std::nullopt;
  }
}

// Past the end the reader yields EndOfInput for ever, so a comment or string
// still open there would never end.
void FailAtEndOfInput(Context& ctx) {
  if (ctx.CurrentSource->LookAhead == EndOfInput) Fatal(ctx, "unexpected end of file");
}

void ClassifyWord(Context& ctx, Token& token) {
  token.KeywordIndex = LookupKeyword(ctx, token.Text);
  token.Class = token.KeywordIndex != 0 ? tkKeyword : tkIdent;
}

void ScanIdentifier(Context& ctx, Token& token) {
  while (ContinuesWord(ctx.CurrentSource->LookAhead)) AppendCapped(token.Text, CaseFold(ctx, NextChar(ctx)));
  ClassifyWord(ctx, token);
}

void ScanOperatorRun(Context& ctx, Token& token) {
  while (ClassOf(ctx.CurrentSource->LookAhead) == ccSymbol) AppendCapped(token.Text, NextChar(ctx));
  ClassifyWord(ctx, token);
}

// Decimal, or 0h/0x, 0d/0e, 0o, 0b followed by digits; wraps to 16 bits.
void ScanNumber(Context& ctx, Token& token) {
  const SourceFile& source = *ctx.CurrentSource;
  token.Number = 0;
  token.Class = tkNumber;
  unsigned radix = kDecimal;
  bool digitsFollow = true;
  if (source.LookAhead == '0') {
    NextChar(ctx);
    if (auto prefix = RadixPrefix(source.LookAhead)) {
      radix = *prefix;
      NextChar(ctx);
    } else {
      digitsFollow = ClassOf(source.LookAhead) == ccDigit;
    }
  }
  const std::size_t start = source.tokenStart.Offset;
  bool fits = true;
  uint32_t exact = 0;
  while (digitsFollow && ContinuesWord(source.LookAhead)) {
    char upper = AsciiUpper(source.LookAhead);
    if (static_cast<uint8_t>(upper) > static_cast<uint8_t>(kMaxDigit[radix])) Fatal(ctx, "invalid numer");
    NextChar(ctx);
    uint8_t digit = DigitValue(ctx, upper);
    token.Number = static_cast<uint16_t>(token.Number * kRadixBase[radix] + digit);
    exact = exact * kRadixBase[radix] + digit;
    if (exact > 0xFFFF) fits = false;
    exact &= 0xFFFF;
  }
  token.Text = std::to_string(token.Number);
  if (!fits) {
    std::string written(source.text.begin() + static_cast<std::ptrdiff_t>(start),
                        source.text.begin() + static_cast<std::ptrdiff_t>(source.lookAheadPos));
    Warn(ctx, WarningKind::NumberRange,
         "number " + written + " does not fit in 16 bits and becomes " + token.Text);
  }
}

// 'text' on one line; two quotes in a row stand for one.
void ScanString(Context& ctx, Token& token) {
  const SourceFile& source = *ctx.CurrentSource;
  NextChar(ctx);
  token.Class = tkString;
  for (;;) {
    if (source.LookAhead == '\n') Fatal(ctx, "' expected");
    FailAtEndOfInput(ctx);
    char c = NextChar(ctx);
    if (c != '\'') {
      AppendCapped(token.Text, c);
    } else if (source.LookAhead == '\'') {
      NextChar(ctx);
      AppendCapped(token.Text, '\'');
    } else {
      return;
    }
  }
}

// Either brace opens a comment, which the first "}" ends; "{$" starts a
// list of directives separated by ",".
void SkipComment(Context& ctx) {
  const SourceFile& source = *ctx.CurrentSource;
  NextChar(ctx);
  if (source.LookAhead == '$') {
    do {
      NextChar(ctx);  // the "$" or the ","
      ReadDirective(ctx, source.LookAhead);
    } while (source.LookAhead == ',');
  }
  char consumed;
  do {
    FailAtEndOfInput(ctx);
    consumed = NextChar(ctx);
  } while (consumed != '}');
}

}  // namespace

void NextToken(Context& ctx) {
  SourceFile& source = *ctx.CurrentSource;
  Token& token = ctx.token;
  // Comments loop back here rather than recursing, however many follow each other.
  for (;;) {
    if (source.UngetPending) {
      source.UngetPending = false;
      return;
    }
    token.Class = tkNone;
    token.KeywordIndex = 0;
    token.Text.clear();
    while (ClassOf(source.LookAhead) == ccBlank) NextChar(ctx);
    source.tokenStart = TokenStart{source.lookAheadPos, source.lineStartPos, source.lookAheadLine};
    switch (ClassOf(source.LookAhead)) {
      case ccEnd:
        token.Class = tkEnd;  // not consumed: every later call ends here too
        return;
      case ccDelimiter:
        token.Text = std::string(1, NextChar(ctx));
        token.Class = tkDelimiter;
        return;
      case ccBrace:
        SkipComment(ctx);
        break;
      case ccQuote:
        ScanString(ctx, token);
        return;
      case ccSymbol:
        ScanOperatorRun(ctx, token);
        return;
      case ccDigit:
        ScanNumber(ctx, token);
        return;
      case ccLetter:
        ScanIdentifier(ctx, token);
        return;
      case ccInvalid:
      case ccBlank:  // cannot occur: blanks were skipped above
        Fatal(ctx, "syntax error");
    }
  }
}

uint8_t DigitValue(Context& ctx, char upper) {
  if (upper >= '0' && upper <= '9') return static_cast<uint8_t>(upper - '0');
  if (upper >= 'A' && upper <= 'F') return static_cast<uint8_t>(upper - 'A' + 10);
  Fatal(ctx, "illegal number");
}

}  // namespace q7
