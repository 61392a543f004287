// inline inside subroutines and inline routines defined at top level.
#include <gtest/gtest.h>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

class InlineCode : public ::testing::TestWithParam<TailCase> {};

TEST_P(InlineCode, EmitsTheItems) {
  EXPECT_EQ(CompiledTail(GetParam()), Bytes(GetParam().tail));
}

INSTANTIATE_TEST_SUITE_P(
    InsideSubroutines, InlineCode,
    ::testing::Values(
        TailCase{"NumbersAreBytes", "SUB main\n  INLINE (0xCD, 0x21)\nRET",
                   "8F 46 FE 83 ED 02 CD 21 83 ED FE FF 66 FE"},
        // x at displacement 4, y at 200.
        TailCase{"ParameterDisplacements",
                   "SUB main VAR a[4], x, b[194], y;\n  INLINE (0x8B, 0x46, x, 0x8B, 0x86, y)\nRET",
                   "8F 46 FE 81 ED CC 00 8B 46 04 8B 86 C8 00 81 ED 34 FF FF 66 FE"},
        TailCase{"GlobalVariableAddress", "VAR v;\nSUB main\n  INLINE (0xA1, v)\nRET",
                   "00 00 8F 46 FE 83 ED 02 A1 10 01 83 ED FE FF 66 FE"},
        // The string's text follows the subroutine, at 11Fh.
        TailCase{"StringAddress", "SUB main\n  INLINE (0xB8, 'hi')\nRET",
                   "8F 46 FE 83 ED 02 B8 1F 01 83 ED FE FF 66 FE 68 69 00"},
        // p, called before, is defined later at 122h.
        TailCase{"ForwardSubroutineAddress", "SUB main\n  p;\n  INLINE (0xB8, p)\nRET\nSUB p\nRET",
                   "8F 46 FE 83 ED 02 E8 09 00 B8 22 01 83 ED FE FF 66 FE 8F 46 FE 83 ED 02 83 ED FE FF 66 FE"},
        TailCase{"KeywordsAndDelimitersEmitNothing", "SUB main\n  INLINE (1, THEN, 2, [, 3)\nRET",
                   "8F 46 FE 83 ED 02 01 02 03 83 ED FE FF 66 FE"},
        TailCase{"AnEmptyListNeedsASecondParenthesis", "SUB main\n  INLINE ())\nRET",
                   "8F 46 FE 83 ED 02 83 ED FE FF 66 FE"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TopLevelRoutines, InlineCode,
    ::testing::Values(
        // The bytes stay out of the code until a use copies them.
        TailCase{"CopiedAtEachUse", "INLINE three (1, 2, 3)\nSUB main\n  three; three;\nRET",
                   "8F 46 FE 83 ED 02 01 02 03 01 02 03 83 ED FE FF 66 FE"},
        // The text is placed where the definition stands (110h).
        TailCase{"StringItemGetsItsTextsAddress", "INLINE msg (0xB8, 'hi')\nSUB main\n  msg;\nRET",
                   "68 69 00 8F 46 FE 83 ED 02 B8 10 01 83 ED FE FF 66 FE"},
        // a calls p (12Eh - 119h); the copy in main receives p's address.
        TailCase{"ForwardSubroutineInTheBody", "SUB a p; RET\nINLINE ld (0xB8, p)\nSUB main\n  ld;\nRET\nSUB p\nRET",
                   "8F 46 FE 83 ED 02 E8 15 00 83 ED FE FF 66 FE "
                   "8F 46 FE 83 ED 02 B8 2E 01 83 ED FE FF 66 FE 8F 46 FE 83 ED 02 83 ED FE FF 66 FE"},
        // Routines as operators: a + b * c gives a, b, c, *, +.
        TailCase{"OperatorsWithPriorities",
                   "VAR a <1>, b <2>, c <3>;\nINLINE + [5] (0x5B, 0x03, 0xC3)\nINLINE * [3] (0x5B, 0xF7, 0xEB)\n"
                   "SUB main\n  a + b * c;\nRET",
                   "01 00 02 00 03 00 8F 46 FE 83 ED 02 50 A1 10 01 50 A1 12 01 50 A1 14 01 "
                   "5B F7 EB 5B 03 C3 83 ED FE FF 66 FE"},
        TailCase{"TenBytesAreCopied", "INLINE ten (1, 2, 3, 4, 5, 6, 7, 8, 9, 10)\nSUB main\n  ten;\nRET",
                   "8F 46 FE 83 ED 02 01 02 03 04 05 06 07 08 09 0A 83 ED FE FF 66 FE"},
        // One copy behind the subroutine (11Fh), wrapped in a frame of its own.
        TailCase{"ElevenBytesAreCalled", "INLINE eleven (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)\nSUB main\n  eleven;\nRET",
                   "8F 46 FE 83 ED 02 E8 06 00 83 ED FE FF 66 FE "
                   "8F 46 FE 83 ED 02 01 02 03 04 05 06 07 08 09 0A 0B 83 C5 02 FF 66 FE"},
        TailCase{"SizeLimitFollowsTheOption", "{$S 2}INLINE three (1, 2, 3)\nSUB main\n  three;\nRET",
                   "8F 46 FE 83 ED 02 E8 06 00 83 ED FE FF 66 FE 8F 46 FE 83 ED 02 01 02 03 83 C5 02 FF 66 FE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InlineRoutines, AreNotUnresolvedWhenNeverUsed) {
  CompileResult r = CompileText(Module("INLINE unused (1)\nSUB main\nRET"));
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 83 ED FE FF 66 FE"));
}

TEST(InlineRoutines, AStoredBodyHoldsAtMost1024Bytes) {
  std::string items = "0";
  for (int i = 1; i < 1024; ++i) items += ",0";
  CompileResult full = CompileText(Module("INLINE big (" + items + ")\nSUB main\nRET"));
  EXPECT_TRUE(full.ok()) << full.Report();
  // The 1025th item starts at column 2062.
  CompileResult over = CompileText(Module("INLINE big (" + items + ",0)\nSUB main\nRET"));
  EXPECT_EQ(over.Report(), ErrorAt(2, 2063, "code is too big"));
}

}  // namespace
}  // namespace q7::test
