// var with sizes and initial items, const.
#include <gtest/gtest.h>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

// An empty main: 12 bytes.
const std::string EmptyMain = "8F 46 FE 83 ED 02 83 ED FE FF 66 FE";

class Declarations : public ::testing::TestWithParam<TailCase> {};

TEST_P(Declarations, EmitTheirData) {
  EXPECT_EQ(CompiledTail(GetParam()), Bytes(GetParam().tail));
}

INSTANTIATE_TEST_SUITE_P(
    Variables, Declarations,
    ::testing::Values(
        // p at 110h, q at 112h, r at 113h.
        TailCase{"ConsecutiveZeroedVariables", "VAR p, q[1], r[3];\nSUB main\n  p q r;\nRET",
                        "00 00 00 00 00 00 8F 46 FE 83 ED 02 50 A1 10 01 50 A1 12 01 50 A1 13 01 83 ED FE FF 66 FE"},
        TailCase{"NumbersAreWordsOnlyInWordVariables",
                        "VAR w <0x1000>, b[1] <0x41>, d[4] <1 2 3 4>;\nSUB main\nRET",
                        "00 10 41 01 02 03 04 " + EmptyMain},
        TailCase{"SizeFromAConstant", "CONST n = 4\nVAR d[n] <1 2 3 4>;\nSUB main\nRET",
                        "01 02 03 04 " + EmptyMain},
        TailCase{"NonNumericSizeMeansTheDefault", "VAR d['x'] <0x1234>;\nSUB main\nRET",
                        "34 12 " + EmptyMain},
        TailCase{"ItemNamingAVariable", "VAR a <7>, pa <a>;\nSUB main\nRET", "07 00 10 01 " + EmptyMain},
        TailCase{"ItemsThroughConstants", "CONST k = 0x55, t = 'x'\nVAR b[3] <k t>;\nSUB main\nRET",
                        "55 1F 01 " + EmptyMain + " 78 00"},
        // The string's text follows the next subroutine (at 11Eh).
        TailCase{"StringItemPlacedAtTheNextRet", "VAR s <'hi'>;\nSUB main\nRET",
                        "1E 01 " + EmptyMain + " 68 69 00"},
        // No subroutine follows: the text is placed at the end of the file.
        TailCase{"StringItemPlacedAtTheEndOfTheFile", "SUB main\nRET\nVAR s <'x'>;",
                        EmptyMain + " 1E 01 78 00"},
        // A subroutine only called so far: the word receives its later address 12Dh.
        TailCase{"ItemNamingAForwardSubroutine", "SUB a p; RET\nVAR v <p>;\nSUB main\nRET\nSUB p\nRET",
                        "8F 46 FE 83 ED 02 E8 14 00 83 ED FE FF 66 FE 2D 01 " + EmptyMain + " " + EmptyMain}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Constants, Declarations,
    ::testing::Values(
        TailCase{"ANumberAsTheName", "CONST 5 = 7\nSUB main\n  5;\nRET",
                        "8F 46 FE 83 ED 02 50 B8 07 00 83 ED FE FF 66 FE"},
        TailCase{"ALaterDefinitionWins", "CONST n = 1\nCONST n = 2\nSUB main\n  n;\nRET",
                        "8F 46 FE 83 ED 02 50 B8 02 00 83 ED FE FF 66 FE"},
        // b stands for the name a, which is then the subroutine a, not the constant 9.
        TailCase{"ExpandedOnce", "SUB a RET\nCONST a = 9, b = a\nSUB main\n  b; a;\nRET",
                        EmptyMain + " 8F 46 FE 83 ED 02 E8 EB FF 50 B8 09 00 83 ED FE FF 66 FE"},
        TailCase{"InsideASubroutine", "SUB main\n  CONST z = 0\n  z;\nRET",
                        "8F 46 FE 83 ED 02 50 33 C0 83 ED FE FF 66 FE"},
        TailCase{"ThePredefinedCompilerName", "SUB main\n  compiler;\nRET",
                        "8F 46 FE 83 ED 02 50 B8 20 01 83 ED FE FF 66 FE 51 37 20 76 2E 30 2E 31 2E 35 00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace q7::test
