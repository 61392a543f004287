/*
 * Feeds source texts to NextToken and compares the tokens, the errors and the positions it
 * reports. ExpectTokens and ExpectErrors open a fresh session for each row, so no option or
 * position carries over. Lines count from 1. The file's first character is column 0, but a line
 * feed counts as column 1 of the line it opens, so later lines start at column 2. Sources longer
 * than 256 KB check that none of this changes where one piece of the file ends and the next
 * begins.
 */
#include "scanner/scanner.h"
#include "scanner/reader.h"

#include <gtest/gtest.h>

#include "scanner/scan_session.h"

namespace q7 {
namespace {

using test::ScanSession;
using Tokens = std::vector<std::string>;

struct ScanCase {
  std::string source;
  Tokens tokens;
};

void ExpectTokens(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source);
    ScanSession s(c.source);
    EXPECT_EQ(s.ScanAll(), c.tokens);
  }
}

// Letters with digits form one kind of word and runs of signs another, so "a:=b" needs no blanks,
// while brackets, commas and semicolons stand alone. Byte 1Ah ends the text: the b after it is not
// read.
TEST(NextToken, SplitsTextByCharacterClass) {
  ExpectTokens({
      {"", {}},
      {" \t\r\n\x7F\x1B\x01", {}},
      {"a; b , (c)[d]", {"id:a", "delim:;", "id:b", "delim:,", "delim:(", "id:c", "delim:)", "delim:[", "id:d",
                         "delim:]"}},
      {"x1 _y9 \x80\xAF\xE0\xF1", {"id:x1", "id:_y9", "id:\x80\xAF\xE0\xF1"}},
      {"a:=b", {"id:a", "id::=", "id:b"}},
      {":= <> +- !#%&*./?@\\^`|~", {"id::=", "id:<>", "id:+-", "id:!#%&*./?@\\^`|~"}},
      {"$\"x\"", {"id:$\"", "id:x", "id:\""}},
      {"x1+y9", {"id:x1", "id:+", "id:y9"}},
      {"a\x1A b", {"id:a"}},
  });
}

// The letter after the 0 picks the radix: x and h 16, b 2, o 8, d and e 10. It must be lower case,
// so "0X1F" is 0 and a word. A leading 0 alone does not mean octal, and a prefix without digits
// gives 0.
TEST(NextToken, ReadsNumbersInFourRadixes) {
  ExpectTokens({
      {"0x1F 0h1f 0b101 0o17", {"num:31", "num:31", "num:5", "num:15"}},
      {"0e12 0d12 012 010", {"num:12", "num:12", "num:12", "num:10"}},
      {"0xabcdef", {"num:52719"}},
      {"0X1F", {"num:0", "id:X1F"}},
      {"0h 0 0;", {"num:0", "num:0", "num:0", "delim:;"}},
      {"0a", {"num:0", "id:a"}},
      {"1+2", {"num:1", "id:+", "num:2"}},
  });
}

// The low 16 bits remain: 0x12345 keeps 2345h, which is 9029, and 0o200001 is 65537, which becomes
// 1.
TEST(NextToken, WrapsNumbersToSixteenBits) {
  ExpectTokens({
      {"65535 65536 70000", {"num:65535", "num:0", "num:4464"}},
      {"0xFFFF 0x10000 0x12345", {"num:65535", "num:0", "num:9029"}},
      {"0b11111111111111111 0o200001", {"num:65535", "num:1"}},
  });
}

// Two quotes inside a string stand for one, so four in a row are a string holding a single quote.
// Braces and a lone carriage return are ordinary characters here.
TEST(NextToken, ReadsStringsWithDoubledQuotes) {
  ExpectTokens({
      {"'it''s' '' ''''", {"str:it's", "str:", "str:'"}},
      {"'a{b}c; \"d\"'x", {"str:a{b}c; \"d\"", "id:x"}},
      {"'MiXeD \xB0\xFF'", {"str:MiXeD \xB0\xFF"}},
      {"'a\rb'", {"str:a\rb"}},
  });
}

// A "}" outside a comment opens one too, and it runs to the next "}". In "{ {nested} } z } w" the
// first comment ends after "nested", the second is "} z }", and w is left.
TEST(NextToken, SkipsComments) {
  ExpectTokens({
      {"a {comment} b", {"id:a", "id:b"}},
      {"{}{}{x}y", {"id:y"}},
      {"{ {nested} } z } w", {"id:w"}},
      {"} stray } x", {"id:x"}},
      {"{ 'a } b", {"id:b"}},
      {"{ $V- } x", {"id:x"}},
      {"{line one\r\nline two} x", {"id:x"}},
  });
}

TEST(NextToken, SkipsAnyNumberOfCommentsWithoutNesting) {
  std::string source;
  // A scanner that called itself for each comment would be 200000 calls deep here.
  for (int i = 0; i < 200000; ++i) source += "{}";
  ScanSession s(source + "x");
  EXPECT_EQ(s.ScanAll(), Tokens{"id:x"});
}

TEST(NextToken, KeepsTheFirst255CharactersOfAToken) {
  const std::string longWord(300, 'a');
  // The characters past 255 are read and dropped, not left over as a second token: b comes next.
  ScanSession s(longWord + " '" + longWord + "' b");
  EXPECT_EQ(s.ScanAll(), (Tokens{"id:" + longWord.substr(0, 255), "str:" + longWord.substr(0, 255), "id:b"}));
}

struct OptionCase {
  bool C;
  bool U;
  std::string source;
  Tokens tokens;
};

// C folds words to upper case before the lookup, so with C on and U off no letter keyword matches:
// "while" becomes WHILE and is sought in the lower-case table. Strings and letters above 7Fh are
// not folded.
TEST(NextToken, RecognisesKeywordsAsOptionsCAndUSay) {
  const std::vector<OptionCase> cases = {
      {false, true, "WHILE while While", {"kw36:WHILE", "id:while", "id:While"}},
      {false, false, "while WHILE While", {"kw36:while", "id:WHILE", "id:While"}},
      {true, true, "while While WHILE", {"kw36:WHILE", "kw36:WHILE", "kw36:WHILE"}},
      {true, false, "while sub", {"id:WHILE", "id:SUB"}},
      {false, false, "sab recur", {"id:sab", "kw25:recur"}},
      {false, true, "SAB :=", {"id:SAB", "id::="}},
      {true, true, "Sub x_y9 \xA0\xE0 'Sub' +aB", {"kw28:SUB", "id:X_Y9", "id:\xA0\xE0", "str:Sub", "id:+", "id:AB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source + (c.C ? " $C+" : " $C-") + (c.U ? " $U+" : " $U-"));
    ScanSession s(c.source);
    // The options are set before the first NextToken, so they apply to the whole source.
    s.ctx().options.C = c.C;
    s.ctx().options.U = c.U;
    EXPECT_EQ(s.ScanAll(), c.tokens);
  }
}

struct ErrorCase {
  std::string source;
  bool inSubroutine;
  std::string error;  // "message @line:column"
};

void ExpectErrors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source.substr(0, 20) + "... " + c.error + (c.inSubroutine ? " in a subroutine" : ""));
    ScanSession s(c.source);
    if (c.inSubroutine) s.EnterSubroutine();
    EXPECT_EQ(s.ScanUntilError(), c.error);
  }
}

TEST(NextToken, ReportsErrorsAtTheLookAhead) {
  // The position is that of the look-ahead, not of the token's start: "12abc" fails at column 2,
  // on the a. For a string cut by a line feed, that line feed is the look-ahead, hence 2:1.
  const std::vector<ErrorCase> cases = {
      {"12abc", false, "invalid numer @1:2"},
      {"1x", false, "invalid numer @1:1"},
      {"0x1G", false, "invalid numer @1:3"},
      {"0b2", false, "invalid numer @1:2"},
      {"0o8", false, "invalid numer @1:2"},
      {"0x_", false, "invalid numer @1:2"},
      {"0x1\x80", false, "invalid numer @1:3"},
      {"x\r\n  12abc", false, "invalid numer @2:6"},
      {"'ab\r\ncd'", false, "' expected @2:1"},
      {"\xB0", false, "syntax error @1:0"},
      {"a \xDF", false, "syntax error @1:2"},
      {"\xF2", false, "syntax error @1:0"},
      {"\xFF", false, "syntax error @1:0"},
      {"ab\r\ncd \xB0", false, "syntax error @2:5"},
      {"{ abc", false, "unexpected end of file @1:5"},
      {"'abc", false, "unexpected end of file @1:4"},
      {"x } abc", false, "unexpected end of file @1:7"},
      // Inside a subroutine the reader stops as the last character is consumed.
      {"{ abc", true, "unexpected end of file @1:4"},
      {"ret", true, "unexpected end of file @1:2"},
      // Line and column count unsigned and wrap at 65536.
      {"a" + std::string(40000, '\n') + "\xB0", false, "syntax error @40001:2"},
      {"a" + std::string(65536, '\n') + "\xB0", false, "syntax error @1:2"},
      {"a" + std::string(65537, ' ') + "\xB0", false, "syntax error @1:2"},
  };
  ExpectErrors(cases);
}

// A source longer than the piece the reader holds at once: comments, words
// and blanks that run across the boundary count lines and columns as if
// read a character at a time (columns wrap at 65536, as the piece is 4 of them).
TEST(NextToken, CountsPositionsAcrossTheReadersPieces) {
  // A piece is 4 * 65536 characters, so a column past it is simply the distance from the boundary.
  // In the third row the last byte has index 1 + (piece - 3) + 10 + 1 = piece + 9, which is
  // reported as column 9.
  const std::size_t piece = 256 * 1024;
  const std::string longX(piece + 10, 'x');
  const std::vector<ErrorCase> cases = {
      {"{" + std::string(piece, 'x') + "\n yz }  \xB0", false, "syntax error @2:9"},
      {"{" + std::string(piece, 'x') + "\n yz }  \xB0", true, "syntax error @2:9"},
      {"a" + std::string(piece - 3, ' ') + std::string(10, 'b') + " \xB0", false, "syntax error @1:9"},
      {"a" + std::string(piece + 5, '\n') + "  \xB0", false, "syntax error @6:4"},
      // An end mark or the end of the file inside a long comment.
      {"{" + longX + "\x1A}", false, "unexpected end of file @1:11"},
      {"{" + longX + "\x1A}", true, "unexpected end of file @1:10"},
      {"{" + longX + "}", true, "unexpected end of file @1:11"},
      {"{" + longX + "}", false, "no error"},
      {"}" + longX + "}", false, "no error"},
      {"}" + longX + "}}", false, "unexpected end of file @1:13"},
  };
  ExpectErrors(cases);
  // Two of the b's end the first piece and eight begin the second. The directive after them must
  // change c but not the word already read.
  ScanSession words("a" + std::string(piece - 3, ' ') + std::string(10, 'b') + " {$C+}c");
  EXPECT_EQ(words.ScanAll(), (Tokens{"id:a", "id:bbbbbbbbbb", "id:C"}));
  // A word cut by the boundary keeps the letters of both pieces, though
  // the second piece is read over the first.
  ScanSession cut("a" + std::string(piece - 3, ' ') + "bcdefghijk" + std::string(piece, ' ') + "{$C+}lm");
  EXPECT_EQ(cut.ScanAll(), (Tokens{"id:a", "id:bcdefghijk", "id:LM"}));
  // The opening quote and "bc" end the first piece, so the blank, the doubled quote and the
  // closing one are read from the second.
  ScanSession cutString("a" + std::string(piece - 4, ' ') + "'bc de''f'" + std::string(piece, ' ') + "g");
  EXPECT_EQ(cutString.ScanAll(), (Tokens{"id:a", "str:bc de'f", "id:g"}));
  // The cut falls between 2 and 3, and the value must carry on from the first two digits.
  ScanSession cutNumber("a" + std::string(piece - 3, ' ') + "1234 5" + std::string(piece, ' ') + "6");
  EXPECT_EQ(cutNumber.ScanAll(), (Tokens{"id:a", "num:1234", "num:5", "num:6"}));
}

// Comments that only blanks separate are taken a run at a time: positions
// after a run, a directive or an end of text inside one, and runs that the
// reader's pieces cut (a "}" or a "{" as the last byte of a piece) count as
// if read a character at a time.
TEST(NextToken, CountsPositionsAfterARunOfComments) {
  const std::size_t piece = 256 * 1024;
  const std::string line(66, '-');
  std::string manyLines;
  // Each line is 69 bytes, so the 5000 lines make 345000 and the run crosses the end of a piece.
  for (int i = 0; i < 5000; ++i) manyLines += "{" + line + "}\n";
  // In the row with piece - 2 x's the "}" is the last byte of the first piece. With piece - 4
  // blanks the second "{" is that byte, and with one blank more it opens the next piece.
  const std::vector<ErrorCase> cases = {
      {"{a}\n{b}\n  \xB0", false, "syntax error @3:4"},
      {"{x\ny}{z}\t\xB0", false, "syntax error @2:8"},
      {"{a}\r\n{b}\r\n\xB0", false, "syntax error @3:2"},
      {"{a} {b}\n", false, "no error"},
      {"{a} {b", false, "unexpected end of file @1:6"},
      {"{a}\n{b\x1A}", false, "unexpected end of file @2:4"},
      {"{a}\n{b}\x1A\xB0", false, "no error"},
      {manyLines + "\xB0", false, "syntax error @5001:2"},
      {"{" + std::string(piece - 2, 'x') + "}{y}\n\xB0", false, "syntax error @2:2"},
      {"{a}" + std::string(piece - 4, ' ') + "{b}\xB0", false, "syntax error @1:2"},
      {"{a}" + std::string(piece - 3, ' ') + "{b}\xB0", false, "syntax error @1:3"},
  };
  ExpectErrors(cases);
  // Skipping a run must not swallow a directive inside it: C+ has to be in force for the d.
  ScanSession directive("{a} {b}\n {$C+} {c} d");
  EXPECT_EQ(directive.ScanAll(), Tokens{"id:D"});
}

TEST(NextToken, KeepsTheCarriageReturnOfAStringCutByALineFeed) {
  ScanSession s("'ab\r\n'");
  EXPECT_EQ(s.ScanUntilError(), "' expected @2:1");
  // The failed token keeps what was read before the line feed, the carriage return included.
  EXPECT_EQ(s.ctx().token.Text, "ab\r");
}

TEST(NextToken, LeavesThePositionBehindTheToken) {
  ScanSession s("ab\r\ncd");
  // A reference to the live source, so the checks below see its position after each call.
  const SourceFile& source = *s.ctx().Sources.Top();
  NextToken(s.ctx());
  EXPECT_EQ(source.Line, 1);
  EXPECT_EQ(source.Column, 2);  // the CR
  NextToken(s.ctx());
  EXPECT_EQ(s.ctx().token.Text, "cd");
  EXPECT_EQ(source.Line, 2);
  EXPECT_EQ(source.Column, 4);
  // Asking again at the end gives the end token each time and must not move the column.
  for (int i = 0; i < 3; ++i) {
    NextToken(s.ctx());
    EXPECT_EQ(s.ctx().token.Class, tkEnd);
    EXPECT_EQ(source.Column, 4);
  }
}

TEST(NextToken, ReturnsAnUngotTokenOnceUnchanged) {
  ScanSession s("a b");
  NextToken(s.ctx());
  // Nothing is read again from the source: the next call hands back the same token and the column
  // stays at 1. The call after that moves on to b.
  UngetToken(s.ctx());
  NextToken(s.ctx());
  EXPECT_EQ(test::Describe(s.ctx().token), "id:a");
  EXPECT_EQ(s.ctx().Sources.Top()->Column, 1);
  NextToken(s.ctx());
  EXPECT_EQ(test::Describe(s.ctx().token), "id:b");
}

TEST(DigitValue, AcceptsOnlyUpperCaseDigits) {
  test::ScannerParts t;
  const std::vector<std::pair<char, int>> digits = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}};
  for (auto [c, value] : digits) EXPECT_EQ(DigitValue(*t, c), value) << c;
  // These are the neighbours of the accepted ranges and two lower-case digits. A caller has to
  // fold "f" to "F" first.
  for (char c : {'G', 'a', 'f', '/', ':', '@'}) {
    EXPECT_EQ(test::ErrorFrom([&] { DigitValue(*t, c); }), "illegal number") << c;
  }
}

}  // namespace
}  // namespace q7
