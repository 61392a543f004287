#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/report.h"
#include "platform/file_provider.h"
#include "platform/heap_meter.h"
#include "scanner/keywords.h"
#include "scanner/options.h"
#include "scanner/source_stack.h"
#include "scanner/token.h"

namespace q7 {

enum CharClass : uint8_t {
  ccEnd = 0,
  ccLetter = 1,
  ccBlank = 2,
  ccDigit = 3,
  ccDelimiter = 4,
  ccQuote = 5,
  ccBrace = 6,
  ccSymbol = 7,
  ccInvalid = 8,
};

// The fixed character-class table.
const std::array<CharClass, 256>& CharClasses();
inline CharClass ClassOf(char c) { return CharClasses()[static_cast<uint8_t>(c)]; }

// What the scanner works with: the sources, the options (directives change
// them), where to report, the heap meter, and the current token.
struct Scanner {
  Scanner(SourceStack& sources, Options& options, const Reporter& report, HeapMeter& heap)
      : Sources(sources), options(options), Report(report), Heap(heap) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  SourceStack& Sources;
  Options& options;
  const Reporter& Report;
  HeapMeter& Heap;
  Token token;
  KeywordIndexTables KeywordIndex;
  // Set by the parser while a subroutine is open: a text may not end there.
  bool InsideSubroutine = false;
  // The compile's listings, through which sources are looked up; none: a fresh look.
  platform::FileProvider* Files = nullptr;
};

// Reads the next token into scan.token (comments and directives skipped).
void NextToken(Scanner& scan);

// 0..15 for "0".."9", "A".."F"; "illegal number" otherwise.
uint8_t DigitValue(const Scanner& scan, char upper);

// Opens and pushes the file; "can'nt open text" at the includer's position
// (none for the main file) when it cannot be opened.
void OpenSource(Scanner& scan, const std::string& name);
// Pops the top file; "file not open" on an empty stack.
void CloseSource(Scanner& scan);
// NextChar where the next character is not simply the next byte of the
// loaded piece: a piece to read on, the end of input, a failed read.
char NextCharAtEdge(Scanner& scan);
// Consumes and returns the look-ahead character. Inline, as every character
// of the source passes through here; the edges take the full path.
[[gnu::always_inline]] inline char NextChar(Scanner& scan) {
  SourceFile& src = *scan.Sources.Top();
  if (src.readPos >= src.text.size() || src.readFailed ||
      src.text[src.readPos] == static_cast<uint8_t>(EndOfInput))
    return NextCharAtEdge(scan);
  return src.ShiftLookAhead(static_cast<char>(src.text[src.readPos++]));
}
// Takes characters up to and including the next stop character, counting
// lines and columns as NextChar does, and returns true; stops short, with
// false, where NextChar has to take over: before an end of input or a stop
// that is the file's last character.
bool SkipPast(Scanner& scan, char stop);
// Takes the look-ahead and the characters after it in the piece in memory
// while the next one is in the run, except the last of them, which becomes
// the look-ahead for NextChar to take; counts lines and columns as NextChar
// does. Returns the characters taken (none when there is nothing to gain).
// The look-ahead must be in the run; an end-of-text byte must not be.
std::string_view TakeRun(Scanner& scan, const std::array<bool, 256>& inRun);
// With a "{" as the look-ahead that opens a plain comment (no "$" after
// it): takes that comment and every plain comment after it that only
// blanks separate from it, as far as they lie in the piece in memory, and
// leaves the first character after them as the look-ahead; counts lines
// and columns as NextChar does. False, with nothing taken, when not even
// the first comment ends in memory: NextChar has to take over.
bool SkipCommentRun(Scanner& scan, const std::array<bool, 256>& isBlank);
char CaseFold(const Scanner& scan, char c);
// The next NextToken gives the current token once more.
void UngetToken(Scanner& scan);

}  // namespace q7
