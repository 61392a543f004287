#pragma once
#include <array>
#include <string>
#include <string_view>

#include "scanner/scanner.h"
#include "scanner/source_stack.h"

// The character reader: opens and closes the source files of the stack and
// hands the scanner one character at a time, or a run of them at once,
// counting lines and columns. It reads the file's pieces that SourceFile
// holds; the tokens are the scanner's.
namespace q7 {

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
  if (src.ReadPos >= src.Text.size() || src.ReadFailed ||
      src.Text[src.ReadPos] == static_cast<uint8_t>(EndOfInput))
    return NextCharAtEdge(scan);
  return src.ShiftLookAhead(static_cast<char>(src.Text[src.ReadPos++]));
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
