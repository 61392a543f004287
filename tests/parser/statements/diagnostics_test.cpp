// Errors of statements, declarations, modules, subroutines, inline code and
// expressions: each source with the exact report, position included.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// One row of the table: a program that must fail to compile and the text it must fail with. The
// type stays an aggregate so that rows can be written as plain brace lists; the values fill the
// data members in declaration order, and PrintTo, being a friend and no member, takes no place in
// that list. Reordering the members would break the rows.
struct DiagnosticCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores; googletest refuses other names when it registers the tests.
  const char* name;
  // Googletest finds this by argument-dependent lookup when it prints a parameter. Without it, a
  // type with no stream operator is shown as a dump of its raw bytes.
  friend void PrintTo(const DiagnosticCase& c, std::ostream* os) { *os << c.name; }
  // The complete text, from its first keyword on. No Module() wrapper is put around it, so the
  // lines and columns of the report can be counted directly in the literal.
  std::string source;  // compiled as prog.q7
  // The expected position lies behind the last token read, which may be later than the token at
  // fault. In RetOutsideASubroutine, RET fills columns 2 to 4 and the report says 5. In
  // AddressOfANumber the 5 stands in column 12 and the semicolon in 13, yet the report says 14. An
  // error inside a used module takes that file's name as the fourth argument of ErrorAt.
  std::string report;
  // Pairs of file name and content for the sources that USE asks for. The empty default lets the
  // other rows stop after the report; UseWithoutSourceOrLibrary depends on it, since its name must
  // not be found.
  Files extraFiles = {};
};

// Columns: on line 1 the first character is column 0, on later lines 2.
const DiagnosticCase Cases[] = {
    // Statement dispatch and block frames.
    {"AsmIsNoStatement", "MODULE m\nASM END\n", ErrorAt(2, 5, "error in statement")},
    {"RetOutsideASubroutine", "MODULE m\nRET END\n", ErrorAt(2, 5, "return without sub")},
    {"RetBlamesTheOpenWhile", "MODULE m\nSUB main WHILE RET END\n", ErrorAt(2, 20, "error in while statement")},
    {"RetAfterThenIsItsOwnError", "MODULE m\nSUB main IF 1 THEN RET END\n", ErrorAt(2, 24, "return without sub")},
    {"RecurOutsideASubroutine", "MODULE m\nRECUR END\n", ErrorAt(2, 7, "error in statement")},
    {"TypeFollowedByAName", "MODULE m\nTYPE x END\n", ErrorAt(2, 8, "syntax error")},
    {"IdentifierAtTopLevel", "MODULE m\nx;\n", ErrorAt(2, 3, "syntax error")},
    {"NumberAtTopLevel", "MODULE m\n5;\n", ErrorAt(2, 3, "syntax error")},
    {"EndOfFileWithoutEnd", "MODULE m\nSUB main RET\n", ErrorAt(3, 2, "unexpected end of file")},

    // Modules and use.
    {"FirstKeywordIsNoModule", "SUB main RET END\n", ErrorAt(1, 3, "module or library expected")},
    {"ModuleNameIsANumber", "MODULE 5 END\n", ErrorAt(1, 8, "identifier expected")},
    {"NoMain", "MODULE m\nSUB p RET\nEND ", ErrorAt(3, 5, "subroutine main must be defined")},
    {"CalledButNeverDefined", "MODULE m\nSUB main p; RET\nEND ", ErrorAt(3, 5, "unknown identifier p")},
    {"UseWithoutSourceOrLibrary", "MODULE m\nUSE nothing; END\n", ErrorAt(2, 13, "cann't load library (nothing)")},
    {"UseOfAVisibleName", "MODULE m\nVAR x;\nUSE x;\n", ErrorAt(3, 7, "identifier allready defined")},
    {"UseListWithoutSemicolon", "MODULE m\nSUB main RET\nUSE a END \n", ErrorAt(3, 11, "; expected"),
     {{"a.Q7", "MODULE a\nEND\n"}}},
    {"UsedSourceMustBeFollowedByEnd", "MODULE m\nUSE a; SUB p RET END\n", ErrorAt(2, 12, "END expected: the used source a.Q7 ends this file"),
     {{"a.Q7", "MODULE a\nSUB main RET\nEND\n"}}},
    {"ExpectedEndFollowsTheKeywordTable", "{$U-}module m\nuse a; sub p ret end\n", ErrorAt(2, 12, "end expected: the used source a.Q7 ends this file"),
     {{"a.Q7", "module a\nsub main ret\nend\n"}}},
    {"ErrorInAUsedModuleNamesItsFile", "MODULE m\nSUB main RET\nUSE a;\nEND\n",
     ErrorAt(2, 5, "error in statement", "a.Q7"), {{"a.Q7", "MODULE a\nASM END\n"}}},
    {"UsedFileIsNoModule", "MODULE m\nSUB main RET\nUSE a;\nEND\n",
     ErrorAt(1, 3, "module or library expected", "a.Q7"), {{"a.Q7", "SUB x\n"}}},

    // const and var.
    {"ConstWithoutEquals", "MODULE m\nCONST n 4 END\n", ErrorAt(2, 11, "= expected")},
    {"VarInsideASubroutine", "MODULE m\nSUB main; VAR x; RET\n", ErrorAt(2, 15, "identifier cann't be define here")},
    {"VarDefinedTwice", "MODULE m\nVAR x, x;\n", ErrorAt(2, 10, "identifier(x) allready defined")},
    {"VarNameIsANumber", "MODULE m\nVAR 5;\n", ErrorAt(2, 7, "identifier expected")},
    {"VarItemUnknown", "MODULE m\nVAR x <y>;\n", ErrorAt(2, 10, "unknown identifier")},
    {"VarItemOfAnotherClass", "MODULE m\nVAR x <(>;\n", ErrorAt(2, 10, "error in declaration")},
    {"VarItemsBeyondTheSize", "MODULE m\nVAR x[3] <'a' 'b'>;\n", ErrorAt(2, 20, "unknown identifier")},
    {"VarByteWithAString", "MODULE m\nVAR x[1] <'a'>;\n", ErrorAt(2, 16, "unknown identifier")},
    {"VarWithoutSemicolon", "MODULE m\nVAR x SUB main\n", ErrorAt(2, 11, "; expected")},
    {"StarStarIsNoExportMark", "MODULE m\nSUB main** RET\nEND ", ErrorAt(3, 5, "unknown identifier **")},
    {"ArrowIsNoDefaultBracket", "MODULE m\nSUB main VAR x <-5>; RET\n", ErrorAt(2, 19, "; expected")},
    {"EmptySizeBrackets", "MODULE m\nVAR x[]; END\n", ErrorAt(2, 10, "] expected")},

    // Subroutines.
    {"NestedSub", "MODULE m\nSUB main SUB p RET\n", ErrorAt(2, 14, "subroutine can'nt be nested")},
    {"NestedVect", "MODULE m\nSUB main VECT p RET\n", ErrorAt(2, 15, "subroutine can'nt be nested")},
    {"SubNameIsANumber", "MODULE m\nSUB 5 RET\n", ErrorAt(2, 7, "identifier expected")},
    {"ParameterListWithoutSemicolon", "MODULE m\nSUB main VAR x RET END\n", ErrorAt(2, 20, "; expected")},
    {"DefaultWithoutClosingBracket", "MODULE m\nSUB main VAR x <5; RET\n", ErrorAt(2, 20, "> expected")},
    {"NumericDefaultForThreeBytes", "MODULE m\nSUB main VAR x[3] <5>; RET\n", ErrorAt(2, 22, "parameter is too big")},
    {"StringDefaultForAByte", "MODULE m\nSUB main VAR x[1] <'a'>; RET\n", ErrorAt(2, 24, "parameter is too big")},
    {"AddressDefaultForAByte", "MODULE m\nVAR v;\nSUB main VAR x[1] <v>; RET\n", ErrorAt(3, 22, "parameter is too big")},
    {"DefaultOfAnotherClass", "MODULE m\nSUB main VAR x <(>; RET\n", ErrorAt(2, 19, "error in declaration")},
    {"UnknownDefault", "MODULE m\nSUB main VAR x <zz>; RET\n", ErrorAt(2, 20, "unknown identifier")},
    {"StaticSelfCall", "{$V-}MODULE m\nSUB main main; RET\n", ErrorAt(2, 16, "invalid call (use $V+)")},
    {"StaticRecur", "{$V-}MODULE m\nSUB main RECUR RET\n", ErrorAt(2, 16, "invalid call (use $V+)")},
    {"StaticLibrarySubroutine", "{$V-}LIBRARY l\nSUB p RET END\n",
     ErrorAt(2, 11, "must be dynamic procedure (use $V+)")},

    // inline.
    {"InlineUndefinedName", "MODULE m\nSUB main INLINE (zz) RET\n", ErrorAt(2, 21, "undefined identifier zz")},
    {"InlineItemsWithoutCommas", "MODULE m\nSUB main INLINE (1 2) RET\n", ErrorAt(2, 22, ") expected")},
    {"InlineEmptyList", "MODULE m\nSUB main INLINE (); RET\n", ErrorAt(2, 21, ") expected")},
    {"InlineWithoutParenthesis", "MODULE m\nSUB main INLINE 1 RET\n", ErrorAt(2, 19, "( expected")},
    {"InlineRedefinesAVariable", "MODULE m\nVAR x;\nINLINE x (1)\n", ErrorAt(3, 10, "subroutine allready defined")},

    // Expressions.
    {"CloseWithoutOpen", "MODULE m\nSUB main 1); RET\n", ErrorAt(2, 13, ") without (")},
    {"OpenAtSemicolon", "MODULE m\nSUB main (1; RET\n", ErrorAt(2, 14, ") expected")},
    {"OpenAtKeyword", "MODULE m\nSUB main (1 RET END\n", ErrorAt(2, 17, ") expected")},
    {"AddressOfNothing", "MODULE m\nSUB main @; RET\n", ErrorAt(2, 13, "operand expected")},
    {"AddressOfAParenthesis", "MODULE m\nSUB main @(1); RET\n", ErrorAt(2, 13, "operand expected")},
    {"AddressOfAString", "MODULE m\nSUB main @'x'; RET\n", ErrorAt(2, 16, "illegal operation")},
    {"AddressOfANumber", "MODULE m\nSUB main @5; RET\n", ErrorAt(2, 14, "illegal operation")},
    {"AddressOfAnInlineRoutine", "MODULE m\nINLINE i (1)\nSUB main @i; RET\n", ErrorAt(3, 14, "illegal operation")},
    {"BracketAsOperand", "MODULE m\nSUB main; [; RET\n", ErrorAt(2, 14, "error in expression")},
    {"EndOfInputAsOperand", "MODULE m\n(", ErrorAt(2, 3, "error in expression")},
};

// Adds nothing to the googletest base, but TEST_P and the instantiation need a class of their own
// to meet at. Each case runs on a fresh object, so no state passes from one program to the next.
class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

// The single body for the whole table: a new diagnostic is covered by adding a row, without
// another test function.
TEST_P(Diagnostics, ReportTheErrorWhereItIsFound) {
  // A reference is enough, because googletest keeps the parameter alive while the test runs.
  const DiagnosticCase& c = GetParam();
  // The main file is named explicitly, and the extra files go in with the same call, so a row
  // describes its whole input.
  CompileResult r = CompileText(c.source, "prog.q7", c.extraFiles);
  // Compares the full text, so a changed wording, line, column or file name fails the case. Any
  // edit to a message in the compiler, even to its spelling, has to be made in the table too.
  EXPECT_EQ(r.Report(), c.report);
}

// Makes one test of each row, named like Programs/Diagnostics.ReportTheErrorWhereItIsFound/NoMain.
// Without the lambda the last part would be the row's index, which shifts when a row is inserted
// and would make test filters point at other cases.
INSTANTIATE_TEST_SUITE_P(Programs, Diagnostics, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace q7::test
