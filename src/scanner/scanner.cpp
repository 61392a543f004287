#include "scanner/scanner.h"
#include "scanner/reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "diagnostics/report.h"
#include "scanner/scanner.h"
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

std::array<bool, 256> RunOf(CharClass a, CharClass b) {
  std::array<bool, 256> run{};
  for (int c = 0; c < 256; ++c) run[c] = ClassOf(static_cast<char>(c)) == a || ClassOf(static_cast<char>(c)) == b;
  return run;
}

// Runs of these are taken from memory in one go rather than a character at a time.
const std::array<bool, 256> kWordRun = RunOf(ccLetter, ccDigit);
const std::array<bool, 256> kBlankRun = RunOf(ccBlank, ccBlank);

// The characters a string literal holds as they are: all but its quote,
// the line feed that ends it too early and the end of input.
std::array<bool, 256> StringRun() {
  std::array<bool, 256> run;
  run.fill(true);
  run['\''] = false;
  run['\n'] = false;
  run[static_cast<uint8_t>(EndOfInput)] = false;
  return run;
}
const std::array<bool, 256> kStringRun = StringRun();

// Blanks between tokens are mostly one or a few (a line feed and an
// indentation), which cost least a character at a time; a run that goes on
// past those is taken in one go.
constexpr int kFewBlanks = 4;

void SkipBlanks(Scanner& scan) {
  const SourceFile& source = *scan.Sources.Top();
  int taken = 0;
  while (ClassOf(source.LookAhead) == ccBlank) {
    if (++taken == kFewBlanks && source.ReadPos < source.Text.size() && kBlankRun[source.Text[source.ReadPos]])
      TakeRun(scan, kBlankRun);
    NextChar(scan);
  }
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
void FailAtEndOfInput(Scanner& scan) {
  if (scan.Sources.Top()->LookAhead == EndOfInput) Fatal(scan.Report, "unexpected end of file");
}

void ClassifyWord(Scanner& scan, Token& token) {
  token.KeywordIndex = LookupKeyword(scan, token.Text);
  token.Class = token.KeywordIndex != 0 ? tkKeyword : tkIdent;
}

// The word (letters and digits) that starts at the look-ahead, when it
// ends before the end of the piece in memory and is not cut by the end of
// input; empty otherwise. Inline: most words and numbers are taken here.
[[gnu::always_inline]] inline std::string_view WordInMemory(const SourceFile& src) {
  if (src.ReadFailed || src.ReadPos == 0 || src.ReadPos > src.Text.size()) return {};
  const uint8_t* first = src.Text.data() + src.ReadPos - 1;
  if (static_cast<char>(*first) != src.LookAhead) return {};  // a piece began since
  const uint8_t* end = src.Text.data() + src.Text.size();
  const uint8_t* after = first + 1;
  while (after < end && kWordRun[*after]) ++after;
  if (after == end || *after == static_cast<uint8_t>(EndOfInput)) return {};
  return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(after - first)};
}

// Takes a word that WordInMemory found: each character after its first
// became the look-ahead in turn, then the one after the word, as NextChar
// would have made them.
void TakeWordInMemory(SourceFile& src, std::string_view word) {
  src.Column = static_cast<uint16_t>(src.Column + word.size() - 1);
  src.ShiftLookAhead(src.LookAheadAfter(word.size()));
  src.ReadPos += word.size();
}

// A word the text holds as it is (no case folding), taken straight from
// memory; false, with nothing taken, for any other word.
bool TakeWholeWord(Scanner& scan, Token& token) {
  if (scan.options.C) return false;
  SourceFile& src = *scan.Sources.Top();
  const std::string_view word = WordInMemory(src);
  if (word.empty()) return false;
  token.Text = word;
  TakeWordInMemory(src, word);
  return true;
}

// A decimal number of up to four digits without a leading zero, which
// cannot overflow and whose text is its digits, taken straight from
// memory; false, with nothing taken, for any other number.
bool TakeShortDecimal(Scanner& scan, Token& token) {
  SourceFile& src = *scan.Sources.Top();
  if (src.LookAhead == '0') return false;
  const std::string_view word = WordInMemory(src);
  if (word.empty() || word.size() > 4) return false;
  uint16_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = static_cast<uint16_t>(value * 10 + (c - '0'));
  }
  token.Class = tkNumber;
  token.Number = value;
  token.Text = word;
  TakeWordInMemory(src, word);
  return true;
}

void ScanIdentifier(Scanner& scan, Token& token) {
  if (TakeWholeWord(scan, token)) {
    ClassifyWord(scan, token);
    return;
  }
  while (ContinuesWord(scan.Sources.Top()->LookAhead)) {
    const std::string_view run = TakeRun(scan, kWordRun);
    // The run's last character, now the look-ahead, follows it in memory:
    // the word goes into the text in one piece, before NextChar may read
    // the next piece of the file over it.
    const std::size_t taken = run.empty() ? 0 : run.size() + 1;
    const std::string_view word(run.data(), taken);
    if (scan.options.C) {
      for (char c : word) token.Text.push_back(CaseFold(scan, c));
    } else {
      token.Text.append(word);
    }
    const char last = NextChar(scan);
    if (taken == 0) token.Text.push_back(CaseFold(scan, last));
  }
  ClassifyWord(scan, token);
}

void ScanOperatorRun(Scanner& scan, Token& token) {
  while (ClassOf(scan.Sources.Top()->LookAhead) == ccSymbol) token.Text.push_back(NextChar(scan));
  ClassifyWord(scan, token);
}

// The number in decimal, written into the text without a string of its own.
void AssignDecimal(TokenText& text, uint16_t number) {
  char digits[8];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  text = std::string_view(digits, static_cast<std::size_t>(written.ptr - digits));
}

// Decimal, or 0h/0x, 0d/0e, 0o, 0b followed by digits; wraps to 16 bits.
void ScanNumber(Scanner& scan, Token& token) {
  if (TakeShortDecimal(scan, token)) return;
  const SourceFile& source = *scan.Sources.Top();
  token.Number = 0;
  token.Class = tkNumber;
  unsigned radix = kDecimal;
  bool digitsFollow = true;
  TokenText written;  // as in the source (cut at the text limit), for the warning of a number too large
  if (source.LookAhead == '0') {
    written.push_back(NextChar(scan));
    if (auto prefix = RadixPrefix(source.LookAhead)) {
      radix = *prefix;
      written.push_back(NextChar(scan));
    } else {
      digitsFollow = ClassOf(source.LookAhead) == ccDigit;
    }
  }
  bool fits = true;
  uint32_t exact = 0;  // the low 16 bits, and whether more were lost
  while (digitsFollow && ContinuesWord(source.LookAhead)) {
    char upper = AsciiUpper(source.LookAhead);
    if (static_cast<uint8_t>(upper) > static_cast<uint8_t>(kMaxDigit[radix])) Fatal(scan.Report, "invalid numer");
    written.push_back(NextChar(scan));
    const uint8_t digit = DigitValue(scan, upper);
    token.Number = static_cast<uint16_t>(token.Number * kRadixBase[radix] + digit);
    exact = exact * kRadixBase[radix] + digit;
    if (exact > 0xFFFF) fits = false;
    exact &= 0xFFFF;
  }
  AssignDecimal(token.Text, token.Number);
  if (!fits)
    Warn(scan.Report, WarningKind::NumberRange,
         "number " + written.str() + " does not fit in 16 bits and becomes " + token.Text.str());
}

// 'text' on one line; two quotes in a row stand for one.
void ScanString(Scanner& scan, Token& token) {
  const SourceFile& source = *scan.Sources.Top();
  NextChar(scan);
  token.Class = tkString;
  for (;;) {
    if (source.LookAhead == '\n') Fatal(scan.Report, "' expected");
    FailAtEndOfInput(scan);
    // All but the last character of a plain run at once; that one, and
    // every quote, the loop takes one at a time.
    if (kStringRun[static_cast<uint8_t>(source.LookAhead)]) token.Text.append(TakeRun(scan, kStringRun));
    char c = NextChar(scan);
    if (c != '\'') {
      token.Text.push_back(c);
    } else if (source.LookAhead == '\'') {
      NextChar(scan);
      token.Text.push_back('\'');
    } else {
      return;
    }
  }
}

// Either brace opens a comment, which the first "}" ends; "{$" starts a
// list of directives separated by ",".
void SkipComment(Scanner& scan) {
  const SourceFile& source = *scan.Sources.Top();
  // A "{" that no "$" follows opens a plain comment: its brace is taken with
  // the rest, and the loop below takes what is left, the brace included.
  const bool plain = source.LookAhead == '{' && source.ReadPos < source.Text.size() &&
                     source.Text[source.ReadPos] != '$';
  // A source of many comments is taken a run of them at a time.
  if (plain && SkipCommentRun(scan, kBlankRun)) return;
  if (!plain) {
    NextChar(scan);
    if (source.LookAhead == '$') {
      do {
        NextChar(scan);  // the "$" or the ","
        ReadDirective(scan, source.LookAhead);
      } while (source.LookAhead == ',');
    }
  }
  if (SkipPast(scan, '}')) return;
  char consumed;
  do {
    FailAtEndOfInput(scan);
    consumed = NextChar(scan);
  } while (consumed != '}');
}

}  // namespace

namespace {

// Keeps where the token before the new one started; the directives that
// a comment holds read tokens of their own, which do not count.
class PreviousTokenKeeper {
 public:
  explicit PreviousTokenKeeper(SourceFile& source) : source_(source), before_(source.TokenStart) {}
  ~PreviousTokenKeeper() { source_.PreviousTokenStart = before_; }
  PreviousTokenKeeper(const PreviousTokenKeeper&) = delete;
  PreviousTokenKeeper& operator=(const PreviousTokenKeeper&) = delete;

 private:
  SourceFile& source_;
  std::size_t before_;
};

}  // namespace

void NextToken(Scanner& scan) {
  SourceFile& source = *scan.Sources.Top();
  Token& token = scan.token;
  if (source.UngetPending) {
    source.UngetPending = false;
    return;
  }
  PreviousTokenKeeper keeper(source);
  // Comments loop back here rather than recursing, however many follow each other.
  for (;;) {
    if (source.UngetPending) {
      source.UngetPending = false;
      return;
    }
    token.Class = tkNone;
    token.KeywordIndex = kwNone;
    token.Text.clear();
    SkipBlanks(scan);
    source.TokenStart = source.LookAheadOffset();
    switch (ClassOf(source.LookAhead)) {
      case ccEnd:
        token.Class = tkEnd;  // not consumed: every later call ends here too
        return;
      case ccDelimiter:
        token.Text.push_back(NextChar(scan));  // the text was emptied above
        token.Class = tkDelimiter;
        return;
      case ccBrace:
        SkipComment(scan);
        break;
      case ccQuote:
        ScanString(scan, token);
        return;
      case ccSymbol:
        ScanOperatorRun(scan, token);
        return;
      case ccDigit:
        ScanNumber(scan, token);
        return;
      case ccLetter:
        ScanIdentifier(scan, token);
        return;
      case ccInvalid:
      case ccBlank:  // cannot occur: blanks were skipped above
        Fatal(scan.Report, "syntax error");
    }
  }
}

uint8_t DigitValue(const Scanner& scan, char upper) {
  if (upper >= '0' && upper <= '9') return static_cast<uint8_t>(upper - '0');
  if (upper >= 'A' && upper <= 'F') return static_cast<uint8_t>(upper - 'A' + 10);
  Fatal(scan.Report, "illegal number");
}

}  // namespace q7
