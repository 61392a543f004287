// Every report of the conditionals, the loops and the counted loops, with
// the position at which the compiler gives it: the character after the token
// that it has just read.
#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

struct Diagnostic {
  std::string body;  // the statements of main, on line 4 from column 2
  int line;
  int column;
  std::string message;
};

// A construct that finds the wrong frame on top blames the open construct
// when that has a message of its own, else gives its own message.
const Diagnostic kDiagnostics[] = {
    // if, ifn, then, else, elsif, elsifn, fi
    {"IF x THEN THEN FI", 4, 16, "if expected"},
    {"CASE x OF THEN FI", 4, 16, "if expected"},
    {"WHILE x THEN y WEND", 4, 14, "error in while statement"},
    {"IF x ELSE y FI", 4, 11, "error in if statement"},
    {"IFN x ELSE y FI", 4, 12, "then expected"},
    {"IF x THEN y ELSE z ELSE x FI", 4, 25, "then expected"},
    {"IF x THEN y ELSE z ELSIF x THEN FI", 4, 26, "then expected"},
    {"IF x THEN y ELSE z ELSIFN x THEN FI", 4, 27, "then expected"},
    {"ELSE ;", 4, 6, "error in sub statement"},
    {"FI ;", 4, 4, "error in if statement"},
    {"WHILE x DO FI WEND", 4, 15, "error in if statement"},
    // case leaves its frame open: ret finds it on top
    {"CASE x OF ;", 6, 1, "return without sub"},
    // while, do, wend, repeat, until, loop, cycle
    {"IF x THEN UNTIL y FI", 4, 17, "until without repeat"},
    {"UNTIL x LOOP", 4, 7, "error in sub statement"},
    {"IF x UNTIL y FI", 4, 12, "error in if statement"},
    {"WEND ;", 4, 6, "error in while statement"},
    {"REPEAT x WEND ;", 4, 15, "error in while statement"},
    {"DO x WEND ;", 4, 11, "error in do statement"},
    {"WHILE x DO y LOOP ;", 4, 19, "error in while statement"},
    {"WHILE x LOOP ;", 4, 14, "error in while statement"},
    {"REPEAT y LOOP ;", 4, 15, "error in repeat statement"},
    {"IF x THEN LOOP FI", 4, 16, "loop without do"},
    {"LOOP ;", 4, 6, "error in sub statement"},
    {"CYCLE 3 LOOP ;", 4, 14, "error in cycle statement"},
    // continue, leave: a for is not a loop they act on
    {"CONTINUE ;", 4, 10, "can't continue cycle"},
    {"FOR x IN 1 DO CONTINUE NEXT", 4, 24, "can't continue cycle"},
    {"LEAVE ;", 4, 7, "must be use in cycle"},
    {"FOR x IN 1 DO LEAVE NEXT", 4, 21, "must be use in cycle"},
    // for, in, next
    {"FOR 5 IN 1 DO NEXT", 4, 7, "identifier expected"},
    {"FOR x, IN 1 DO NEXT", 4, 11, "identifier expected"},
    {"FOR q IN 1 DO NEXT", 4, 7, "identifier of counter expected"},
    {"FOR main IN 1 DO NEXT", 4, 10, "identifier of counter expected"},
    {"FOR x DO NEXT", 4, 10, "IN expected"},
    {"IN 1 DO NEXT", 4, 4, "error in sub statement"},
    {"IF x THEN IN 1 FI", 4, 14, "for expected"},
    {"FOR x IN 1 DO IN 2 DO NEXT", 4, 18, "error in for statement"},
    {"FOR x IN y DO NEXT", 4, 12, "invalid data set"},
    {"CONST k = 4; FOR x IN k DO NEXT", 4, 25, "invalid data set"},
    // an empty table is refused once the data set has been read
    {"FOR x IN 3..1 DO NEXT", 4, 18, "invalid data set"},
    {"FOR x IN DO NEXT", 4, 13, "invalid data set"},
    {"FOR x IN 1, y DO NEXT", 4, 15, "must be number"},
    {"FOR x IN 1..y DO NEXT", 4, 15, "must be number"},
    {"FOR x IN 'ab', 'cd' DO NEXT", 4, 16, "DO expected"},
    {"FOR x IN 1 NEXT ;", 4, 17, "DO expected"},
    {"IF x THEN NEXT FI", 4, 16, "next without for"},
    {"WHILE x DO NEXT WEND", 4, 17, "error in do statement"},
    {"NEXT ;", 4, 6, "error in sub statement"},
    {"FOR x IN 1 DO RET", 5, 1, "error in for statement"},
    {"FOR x IN 1 DO DO LOOP NEXT", 4, 23, "error in for statement"},
};

TEST(ControlFlowDiagnostics, ReportTheMessageAtTheTokenRead) {
  for (const Diagnostic& d : kDiagnostics) {
    CompileResult r = CompileText(MainBody(d.body));
    EXPECT_EQ(r.Report(), ErrorAt(d.line, d.column, d.message)) << d.body;
  }
}

TEST(ControlFlowDiagnostics, ExitOutsideASubroutine) {
  CompileResult r = CompileText("MODULE m\nEXIT ;\nSUB main RET\nEND\n");
  EXPECT_EQ(r.Report(), ErrorAt(2, 6, "must be use in subroutine"));
}

TEST(ControlFlowDiagnostics, ExpectedKeywordsAreSpelledAsTheActiveTable) {
  CompileResult r = CompileText("{$U-}module m\nvar x;\nsub main\nfor x do next ;\nret\nend\n");
  EXPECT_EQ(r.Report(), ErrorAt(4, 10, "in expected"));
  r = CompileText("{$U-}module m\nvar x;\nsub main\nfor x in 1 next ;\nret\nend\n");
  EXPECT_EQ(r.Report(), ErrorAt(4, 17, "do expected"));
}

TEST(ControlFlowDiagnostics, LoopReachesBackAtMost127Bytes) {
  // The LOOP ends 2 bytes after the body: 125 bytes of body give -127.
  auto cycleAround = [](int bodyBytes) {
    std::string nops = "INLINE (0x90";
    for (int i = 1; i < bodyBytes; ++i) nops += ", 0x90";
    return WithGlobalsAt300("CYCLE 3 DO " + nops + ") LOOP ;");
  };
  CompileResult accepted = CompileText(cycleAround(125));
  // 50 B8 03 00 91 50, the body, then LOOP with the displacement -127.
  EXPECT_EQ(BytesAt(accepted, kMainBody + 6 + 125, 4), Bytes("E2 81 59 58"));
  CompileResult refused = CompileText(cycleAround(126));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->Message(), "loop too far");
}

}  // namespace
}  // namespace q7::test
