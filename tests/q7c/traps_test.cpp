/*
 * Compiles sources with easily missed mistakes, compares q7c's standard error word for word with
 * the text stored in each case, then gives the same source to the program called run. In the table
 * test a case goes into a folder with q7x86.cfg, q7c runs first and its status and target are
 * checked, and run's output is then searched for words that belong to q7c's reports. The test at
 * the end stands apart because it needs a second source file.
 */
#include <gtest/gtest.h>

#include "q7c/q7c_run.h"

namespace q7::test {
namespace {

// Each case is a trap: a source that run compiles (or did) without a word.
class Q7cTraps : public testing::TestWithParam<ReportCase> {};

// q7c tells of the trap at the token that springs it; run compiles the
// same source as it always did, printing nothing of it.
TEST_P(Q7cTraps, AreToldByQ7cOnly) {
  const ReportCase& c = GetParam();
  // Both compilers work in this folder, so they read the same source and find the same
  // configuration, which names the standard library's folder for the cases with USE std.
  FrontEndFolder folder({{"prog.q7", c.source}, {"q7x86.cfg", StdLibraryConfig()}});
  std::vector<std::string> args = c.flags;
  args.push_back("prog.q7");
  ProcessResult q7c = folder.Q7c(args);
  // The whole text is compared, source lines and carets included, so an empty err means that q7c
  // must report nothing at all.
  EXPECT_EQ(q7c.err, c.err);
  EXPECT_EQ(q7c.status, c.status);
  // Warnings alone leave status 0 and a target; an error gives 1 and no target. This is counted
  // before run starts in the same folder, so a prog.com found here can only come from q7c.
  EXPECT_EQ(FilesIn(folder.path()).count("prog.com"), c.status == 0 ? 1u : 0u);
  ProcessResult run = RunProgram(Q7_RUN_PROGRAM, folder.path(), {"prog.q7"});
  // Each piece of text comes from q7c's reports: "argument" from the forward-argument and count
  // warnings, "called before" from routine order, "parentheses" from mixed and/or, "inside
  // subroutine" from END before RET. A new kind of report needs its own piece here, or run's
  // output is not checked for it.
  for (const char* told : {"argument", "called before", "parentheses", "inside subroutine", "did you mean", "note"})
    EXPECT_EQ(run.out.find(told), std::string::npos) << told << " in " << run.out;
}

const char* const kGreet = "SUB greet VAR who*;\n  puts 'Hello, '; puts who; newline;\nRET\n";
const char* const kAdd3 = "SUB add3 VAR a*, b*, c*;\n  a + b + c;\nRET\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Q7cTraps,
    testing::Values(
        ReportCase{
            "forward_call_with_a_bare_argument",
            std::string("MODULE m\nUSE std;\nSUB main\n  greet 'Bob';\nRET\n") + kGreet + "END\n",
            {},
            "prog.q7:4:9: warning: argument evaluated after the call: greet is not defined yet; write greet('Bob')\n"
            "  greet 'Bob';\n        ^\n"
            "prog.q7:6:1: note: greet is defined here with 1 parameter marked *\nSUB greet VAR who*;\n^\n",
            0},
        ReportCase{"forward_call_with_parentheses",
                   std::string("MODULE m\nUSE std;\nSUB main\n  greet('Bob');\nRET\n") + kGreet + "END\n",
                   {},
                   "",
                   0},
        ReportCase{"operand_after_a_forward_call_without_arguments",
                   "MODULE m\nUSE std;\nSUB main\n  later 5; putn; nowhere;\nRET\nSUB later putc 65; RET\nSUB nowhere "
                   "RET\nEND\n",
                   {},
                   "",
                   0},
        ReportCase{"forward_argument_turned_off",
                   std::string("MODULE m\nUSE std;\nSUB main\n  greet 'Bob';\nRET\n") + kGreet + "END\n",
                   {"-Wno-forward-argument"},
                   "",
                   0},
        ReportCase{
            "routine_after_a_priority_1_routine",
            "MODULE m\nUSE std;\nSUB main\n  putn getn; puts args;\nRET\nEND\n",
            {},
            "prog.q7:4:8: warning: putn is called before getn; write putn(getn)\n  putn getn; puts args;\n       ^\n"
            "prog.q7:4:19: warning: puts is called before args; write puts(args)\n  putn getn; puts args;\n"
            "                  ^\n",
            0},
        // An operand before the routine is its operand; a comma starts afresh.
        ReportCase{"routine_after_its_operand",
                   "MODULE m\nUSE std;\nSUB main\n  putn(getn); 5 putn getn; 1, putn(2);\nRET\nEND\n",
                   {},
                   "",
                   0},
        ReportCase{
            "and_or_mixed",
            "MODULE m\nUSE std;\nVAR c;\nSUB main\n  IF c >= 97 and c <= 122 or c >= 65 and c <= 90 THEN putc c "
            "FI\nRET\nEND\n",
            {},
            "prog.q7:5:27: warning: suggest parentheses around and within or: the two share one priority and group "
            "from the left\n  IF c >= 97 and c <= 122 or c >= 65 and c <= 90 THEN putc c FI\n"
            "                          ^\n",
            0},
        ReportCase{
            "or_and_mixed",
            "MODULE m\nUSE std;\nVAR c;\nSUB main\n  putn(c = 1 or c = 2 and c = 3);\nRET\nEND\n",
            {},
            "prog.q7:5:23: warning: suggest parentheses around or within and: the two share one priority and group "
            "from the left\n  putn(c = 1 or c = 2 and c = 3);\n                      ^\n",
            0},
        ReportCase{"and_or_grouped",
                   "MODULE m\nUSE std;\nVAR c;\nSUB main\n  putn((c = 1 and c = 2) or c = 3); putn(c and (c or "
                   "c));\nRET\nEND\n",
                   {},
                   "",
                   0},
        ReportCase{"too_few_arguments",
                   std::string("MODULE m\nUSE std;\n") + kAdd3 + "SUB main\n  putn(add3(1, 2));\nRET\nEND\n",
                   {},
                   "prog.q7:7:8: warning: add3 takes 3 arguments, 2 given\n  putn(add3(1, 2));\n       ^\n"
                   "prog.q7:3:1: note: add3 is defined here with 3 parameters marked *\nSUB add3 VAR a*, b*, c*;\n^\n",
                   0},
        ReportCase{
            "too_many_arguments",
            std::string("MODULE m\nUSE std;\n") + kAdd3 + "SUB main\n  putn(add3(1, (2), 3 + 4, 5));\nRET\nEND\n",
            {},
            "prog.q7:7:8: warning: add3 takes 3 arguments, 4 given\n  putn(add3(1, (2), 3 + 4, 5));\n       ^\n"
            "prog.q7:3:1: note: add3 is defined here with 3 parameters marked *\nSUB add3 VAR a*, b*, c*;\n^\n",
            0},
        // Counted at the call, told when the definition is read.
        ReportCase{"too_few_arguments_before_the_definition",
                   std::string("MODULE m\nUSE std;\nSUB main\n  putn(add3(1, 2)); putn(add3(1, 2, 3));\nRET\n") +
                       kAdd3 + "END\n",
                   {},
                   "prog.q7:4:8: warning: add3 takes 3 arguments, 2 given\n  putn(add3(1, 2)); putn(add3(1, 2, 3));\n"
                   "       ^\nprog.q7:6:1: note: add3 is defined here with 3 parameters marked *\nSUB add3 VAR a*, b*, "
                   "c*;\n^\n",
                   0},
        ReportCase{"as_many_arguments_as_parameters",
                   std::string("MODULE m\nUSE std;\n") + kAdd3 +
                       "SUB main\n  putn(add3(1, (2), 3 + 4)); putn(add3);\nRET\nEND\n",
                   {},
                   "",
                   0},
        ReportCase{"end_inside_a_subroutine",
                   "MODULE m\nUSE std;\nSUB main\n  WHILE 1 DO\n    puts 'hi';\nEND\n",
                   {},
                   "prog.q7:6:1: error: END inside subroutine main, which has no RET\nEND\n^\n"
                   "prog.q7:4:3: note: the WHILE opened at 4:3 is not closed\n  WHILE 1 DO\n  ^\n"
                   "prog.q7:3:1: note: the SUB opened at 3:1 is not closed\nSUB main\n^\n",
                   1},
        ReportCase{
            "misspelt_keyword",
            "MODULE m\nUSE std;\nVAR i;\nSUB main\n  WHILE i < 3 DO\n    putn i; @i := i + 1;\n  WEN\nRET\nEND\n",
            {},
            "prog.q7:7:3: warning: undefined identifier WEN; did you mean WEND?\n  WEN\n  ^\n"
            "prog.q7:8:1: error: error in do statement\nRET\n^\n"
            "prog.q7:5:3: note: the WHILE opened at 5:3 is not closed\n  WHILE i < 3 DO\n  ^\n",
            1},
        ReportCase{"misspelt_keywords_swapped_and_short",
                   "MODULE m\nUSE std;\nVAR i;\nSUB main\n  IF i = 0 THEN putn 1 ESLE putn 2 FI\n"
                   "  FOR i IN 1..2 DO putn i; NEX\nRET\nEND\n",
                   {},
                   "prog.q7:5:24: warning: undefined identifier ESLE; did you mean ELSE?\n"
                   "  IF i = 0 THEN putn 1 ESLE putn 2 FI\n                       ^\n"
                   "prog.q7:6:28: warning: undefined identifier NEX; did you mean NEXT?\n"
                   "  FOR i IN 1..2 DO putn i; NEX\n                           ^\n"
                   "prog.q7:7:1: error: error in for statement\nRET\n^\n"
                   "prog.q7:6:3: note: the FOR opened at 6:3 is not closed\n  FOR i IN 1..2 DO putn i; NEX\n  ^\n",
                   1},
        // The program's own names, in the other case, are never taken for keywords.
        ReportCase{"names_near_keywords_in_the_other_case",
                   "MODULE m\nSUB main\n  dot; fill; whiel;\nRET\nSUB dot RET\nSUB fill RET\nSUB whiel RET\nEND\n",
                   {},
                   "",
                   0},
        ReportCase{"misspelt_keyword_turned_off",
                   "MODULE m\nSUB main\n  ESLE;\nRET\nSUB ESLE\nRET\nEND\n",
                   {"-Wno-keyword-spelling"},
                   "",
                   0},
        ReportCase{"ret_inside_an_if",
                   "MODULE m\nUSE std;\nSUB main\n  IF 1 = 1 THEN\n    putn 1;\nRET\nEND\n",
                   {},
                   "prog.q7:6:1: error: return without sub\nRET\n^\n"
                   "prog.q7:4:3: note: the IF opened at 4:3 is not closed\n  IF 1 = 1 THEN\n  ^\n",
                   1}));

// USE a, b; after a source used in place: its END ends this file, so the
// classic compiler never gets to b.
TEST(Q7cTrapsOfUse, ANameAfterAUsedSourceIsAnError) {
  // The folder holds no a.lib, only the source a.q7, so USE a takes in that source. It also
  // supplies sa, which main calls before the USE.
  FrontEndFolder folder({{"a.q7", "LIBRARY a\nSUB sa* RET\nEND\n"},
                         {"prog.q7", "MODULE m\nSUB main sa; RET\nUSE a, std;\nEND\n"},
                         {"q7x86.cfg", StdLibraryConfig()}});
  ProcessResult q7c = folder.Q7c({"prog.q7"});
  // std starts at column 8, after the seven characters "USE a, ". Letter case counts in the
  // comparison: the report says a.Q7 although the file is a.q7.
  EXPECT_EQ(q7c.err,
            "prog.q7:3:8: error: USE of std after the used source a.Q7, which ends this file\n"
            "USE a, std;\n       ^\n");
  EXPECT_EQ(q7c.status, 1);
  // run still has to accept this source: main needs sa from a and nothing from std, so the name it
  // never reaches is not missed.
  EXPECT_EQ(RunProgram(Q7_RUN_PROGRAM, folder.path(), {"prog.q7"}).status, 0);
}

}  // namespace
}  // namespace q7::test
