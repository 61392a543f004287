/*
 * Drives the scanner's source stack by character and by token, and checks positions, the end of
 * input, failures on opening and closing files, and case folding. ReadAll records the top source
 * before each NextChar, and ExpectChars compares the records with literal characters, lines and
 * columns. OpenSource puts a file on top of the stack and CloseSource returns to the one below, so
 * the tests look at Sources.Top() to see which file is current. Tests with a text to scan use
 * ScanSession; those that start without an open source use ScannerParts.
 */
#include "scanner/source_stack.h"
#include "scanner/reader.h"

#include <gtest/gtest.h>

#include "scanner/scan_session.h"
#include "scanner/scanner.h"

namespace q7 {
namespace {

using test::ScanSession;

struct CharAt {
  char c;
  uint16_t line;
  uint16_t column;
};

// The look-ahead is recorded before the advance, so entry 0 is the character already loaded when
// the source was opened. Top() is dereferenced unchecked in each pass: a source must be open
// throughout.
std::vector<CharAt> ReadAll(Scanner& ctx, std::size_t count) {
  std::vector<CharAt> seen;
  for (std::size_t i = 0; i < count; ++i) {
    const SourceFile& source = *ctx.Sources.Top();
    seen.push_back({source.LookAhead, source.Line, source.Column});
    NextChar(ctx);
  }
  return seen;
}

void ExpectChars(const std::vector<CharAt>& seen, const std::vector<CharAt>& expected) {
  // Must be an ASSERT, since the loop indexes both vectors up to the size of seen. It leaves this
  // helper only, not the calling test.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("character " + std::to_string(i));
    EXPECT_EQ(seen[i].c, expected[i].c);
    EXPECT_EQ(seen[i].line, expected[i].line);
    EXPECT_EQ(seen[i].column, expected[i].column);
  }
}

TEST(NextChar, CountsTheLineFeedAsTheFirstColumnOfItsLine) {
  // The line changes when the line feed becomes the look-ahead: '\r' is still 1:2, '\n' is 2:1 and
  // 'c' is 2:2, whereas the first line starts at column 0. Reading on at the end repeats
  // EndOfInput and still advances the column, from 4 to 5.
  ScanSession s("ab\r\ncd");
  ExpectChars(ReadAll(s.ctx(), 8), {{'a', 1, 0},
                                    {'b', 1, 1},
                                    {'\r', 1, 2},
                                    {'\n', 2, 1},
                                    {'c', 2, 2},
                                    {'d', 2, 3},
                                    {EndOfInput, 2, 4},
                                    {EndOfInput, 2, 5}});
}

TEST(NextChar, StopsAtAnEndOfFileByte) {
  // The literal is in two pieces because a hex escape takes in all hex digits that follow, and c
  // and d are hex digits.
  ScanSession s("ab\x1A" "cd");
  ExpectChars(ReadAll(s.ctx(), 4), {{'a', 1, 0}, {'b', 1, 1}, {EndOfInput, 1, 2}, {EndOfInput, 1, 3}});
}

TEST(NextChar, DeliversTheEndAtOnceForAnEmptyFile) {
  ScanSession s("");
  EXPECT_EQ(s.ctx().Sources.Top()->LookAhead, EndOfInput);
  NextToken(s.ctx());
  EXPECT_EQ(s.ctx().token.Class, tkEnd);
}

TEST(NextChar, FailsWhenTheLastCharacterIsConsumedInsideASubroutine) {
  ScanSession open("RET");
  open.EnterSubroutine();
  // The T at column 2 is the last character; consuming it reaches the end with the subroutine
  // still open.
  EXPECT_EQ(open.ScanUntilError(), "unexpected end of file @1:2");

  // With a line end after it the subroutine is over before the end is reached.
  ScanSession closed("RET\r\n");
  closed.EnterSubroutine();
  NextToken(closed.ctx());
  EXPECT_EQ(test::Describe(closed.ctx().token), "kw27:RET");
  // Cleared before the rest is scanned, because reaching the end with the flag set is the error
  // checked above.
  closed.ctx().InsideSubroutine = false;
  EXPECT_EQ(closed.ScanAll(), std::vector<std::string>{});
}

TEST(OpenSource, KeepsTheNameAsGivenAndReportsAFailureAtTheIncluder) {
  test::ScannerParts t;
  test::ScratchDir dir;
  const std::string missing = (dir.path() / "missing.q7").string();
  EXPECT_EQ(test::ErrorFrom([&] { OpenSource(*t, missing); }), "can'nt open text");  // no position for the main file

  const std::string main = dir.Write("main.q7", "use x").string();
  OpenSource(*t, main);
  EXPECT_EQ(t->Sources.Top()->Name, main);
  // Reads the word use, which leaves the includer at column 3, the position in the report below.
  NextToken(*t);
  try {
    OpenSource(*t, missing);
    ADD_FAILURE() << "opened a missing file";
  } catch (const CompileError& e) {
    EXPECT_EQ(test::Describe(e), "can'nt open text @1:3");
    EXPECT_EQ(e.Where()->file, main);  // the file holding the use
  }
}

TEST(CloseSource, ResumesTheIncluderWhereItStopped) {
  ScanSession s("a1 a2 a3");
  const std::string module = s.WriteBeside("module.q7", "b1");
  NextToken(s.ctx());
  // The unget stores no copy of a1. Opening the module does not spend it, so b1 is read there;
  // back in the includer it is spent on the token current by then, b1, and scanning goes on with
  // a2.
  UngetToken(s.ctx());
  OpenSource(s.ctx(), module);
  NextToken(s.ctx());
  EXPECT_EQ(test::Describe(s.ctx().token), "id:b1");
  CloseSource(s.ctx());
  EXPECT_EQ(s.ctx().Sources.Top()->Name, s.path());
  EXPECT_EQ(s.ctx().Sources.Top()->Column, 2);
  // The includer's pending unget is still there: the current token stays.
  NextToken(s.ctx());
  EXPECT_EQ(test::Describe(s.ctx().token), "id:b1");
  EXPECT_EQ(s.ScanAll(), (std::vector<std::string>{"id:a2", "id:a3"}));
}

TEST(CloseSource, FailsWithoutPositionOnAnEmptyStack) {
  test::ScannerParts t;
  EXPECT_EQ(test::ErrorFrom([&] { CloseSource(*t); }), "file not open");
}

TEST(CaseFold, RaisesOnlyAsciiLettersUnderOptionC) {
  test::ScannerParts t;
  EXPECT_EQ(CaseFold(*t, 'q'), 'q');
  t->options.C = true;
  EXPECT_EQ(CaseFold(*t, 'q'), 'Q');
  EXPECT_EQ(CaseFold(*t, 'a'), 'A');
  EXPECT_EQ(CaseFold(*t, 'z'), 'Z');
  // '`' and '{' are the neighbours of 'a' and 'z' and catch a bound that is off by one; the bytes
  // from 80h up are negative where char is signed.
  for (char c : {'Q', '_', '5', '`', '{', '\x80', '\xAF', '\xA0', '\xE0', '\xF1'}) EXPECT_EQ(CaseFold(*t, c), c);
}

}  // namespace
}  // namespace q7
