// Entry and exit code of subroutines in both frame models, parameters,
// vect, recur, name records and library subroutines.
#include <gtest/gtest.h>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

struct FrameCase {
  const char* name;
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
  std::string statements;  // inside a module
  uint16_t main;           // where main's entry is
  std::string tail;        // the image from 110h on
};

class SubroutineCode : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SubroutineCode, MatchesTheFrameLayout) {
  const FrameCase& c = GetParam();
  CompileResult r = CompileText(Module(c.statements));
  EXPECT_EQ(TailFrom(r, 0x110), Bytes(c.tail));
  EXPECT_EQ(CalledByStartup(r), c.main);
}

INSTANTIATE_TEST_SUITE_P(
    Subroutines, SubroutineCode,
    ::testing::Values(
        FrameCase{"MainWithoutParameters", "SUB main\nRET", 0x110, "8F 46 FE 83 ED 02 83 ED FE FF 66 FE"},
        FrameCase{"StringAsTheName", "SUB 'main'\nRET", 0x110, "8F 46 FE 83 ED 02 83 ED FE FF 66 FE"},
        // b, the last declared, takes the top of the stack.
        FrameCase{"TwoArguments", "SUB main VAR a*, b*;\nRET", 0x110,
                  "8F 46 FE 83 ED 06 89 46 02 58 89 46 00 58 83 ED FA FF 66 FE"},
        FrameCase{"FrameOf126Bytes", "SUB main VAR a[126];\nRET", 0x110,
                  "8F 46 FE 81 ED 80 00 81 ED 80 FF FF 66 FE"},
        // The largest frame, 65,535 bytes: sub bp, -1 and sub bp, 1 move BP
        // by it modulo 64 KiB; one byte more is refused.
        FrameCase{"LargestFrame", "SUB main VAR a[65533];\nRET", 0x110, "8F 46 FE 83 ED FF 83 ED 01 FF 66 FE"},
        // Displacements above 127 take the word forms.
        FrameCase{"FarParameters", "SUB main VAR a[200], x <7>, y*;\nRET", 0x110,
                  "8F 46 FE 81 ED CE 00 89 86 CA 00 58 C7 86 C8 00 07 00 81 ED 32 FF FF 66 FE"},
        // A byte parameter is set with a byte store; the word after it with a word store.
        FrameCase{"InitialisedParameters", "SUB main VAR c[1] <5>, w <0x1234>;\nRET", 0x110,
                  "8F 46 FE 83 ED 05 C7 46 01 34 12 C6 46 00 05 83 ED FB FF 66 FE"},
        // The text of a string default goes in front of the subroutine.
        FrameCase{"StringDefault", "SUB main VAR s <'hi'>;\nRET", 0x113,
                  "68 69 00 8F 46 FE 83 ED 04 C7 46 00 10 01 83 ED FC FF 66 FE"},
        FrameCase{"VariableDefault", "VAR v;\nSUB main VAR q <v>;\nRET", 0x112,
                  "00 00 8F 46 FE 83 ED 04 C7 46 00 10 01 83 ED FC FF 66 FE"},
        // Plain parameters take room and nothing else.
        FrameCase{"PlainParameters", "SUB main VAR x, y[3];\nRET", 0x110,
                  "8F 46 FE 83 ED 07 83 ED F9 FF 66 FE"},
        FrameCase{"ParameterSizeFromAConstant", "CONST n = 6\nSUB main VAR x[n];\nRET", 0x110,
                  "8F 46 FE 83 ED 08 83 ED F8 FF 66 FE"},
        FrameCase{"VectorJumpFirst", "VECT main\nRET", 0x110, "E9 00 00 8F 46 FE 83 ED 02 83 ED FE FF 66 FE"},
        // recur calls the entry: 110h - 119h.
        FrameCase{"Recursion", "SUB main\nRECUR\nRET", 0x110, "8F 46 FE 83 ED 02 E8 F7 FF 83 ED FE FF 66 FE"},
        // The static area: return slot at 110h, a at 112h.
        FrameCase{"StaticArgument", "{$V-}SUB main VAR a*;\nRET", 0x114,
                  "90 90 90 90 8F 06 10 01 A3 12 01 58 FF 26 10 01"},
        FrameCase{"StaticVector", "{$V-}VECT main VAR a*;\nRET", 0x114,
                  "90 90 90 90 E9 00 00 8F 06 10 01 A3 12 01 58 FF 26 10 01"},
        FrameCase{"StaticInitialised", "{$V-}SUB main VAR c[1] <5>, w <0x1234>;\nRET", 0x115,
                  "90 90 90 90 90 8F 06 10 01 C7 06 13 01 34 12 C6 06 12 01 05 FF 26 10 01"},
        // A parameter is read through the form of its subroutine's frames.
        FrameCase{"StaticParameterAccess", "{$V-}SUB main VAR a*;\n  a @a;\nRET", 0x114,
                  "90 90 90 90 8F 06 10 01 A3 12 01 A1 12 01 50 B8 12 01 FF 26 10 01"},
        FrameCase{"StaticParameterAfterDirectiveInBody", "{$V-}SUB main VAR a*;\n {$V+} a;\nRET", 0x114,
                  "90 90 90 90 8F 06 10 01 A3 12 01 A1 12 01 FF 26 10 01"},
        // Name records under $D: each link holds the previous record's link address.
        FrameCase{"NameRecords", "{$D+}SUB p [7] VAR x*;\nRET\nSUB main\nRET", 0x131,
                  "00 00 1B 07 02 70 00 8F 46 FE 83 ED 04 89 46 00 58 83 ED FC FF 66 FE "
                  "10 01 1B 01 00 6D 61 69 6E 00 8F 46 FE 83 ED 02 83 ED FE FF 66 FE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForwardCalls, AreTakenOverByTheLaterDefinition) {
  CompileResult r = CompileText(Module("SUB main p; p; p; RET\nSUB p\nRET"));
  // Three calls at 116h, 119h, 11Ch, all reaching p at 125h.
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 E8 0C 00 E8 09 00 E8 06 00 83 ED FE FF 66 FE "
                                      "8F 46 FE 83 ED 02 83 ED FE FF 66 FE"));
  EXPECT_EQ(r.warnings, WarningAt(2, 13, "undefined identifier p"));
}

TEST(ForwardCalls, AnAddressDefaultReceivesTheLaterAddress) {
  CompileResult r = CompileText(Module("SUB a p; RET\nSUB main VAR q <p>;\nRET\nSUB p\nRET"));
  // a calls p (130h - 119h); main stores p's address in q.
  EXPECT_EQ(BytesAt(r, 0x110, 15), Bytes("8F 46 FE 83 ED 02 E8 17 00 83 ED FE FF 66 FE"));
  EXPECT_EQ(BytesAt(r, 0x11F, 17), Bytes("8F 46 FE 83 ED 04 C7 46 00 30 01 83 ED FC FF 66 FE"));
}

TEST(ForwardCalls, TheAddressOfALaterSubroutineIsPatched) {
  CompileResult r = CompileText(Module("SUB main @p; RET\nSUB p\nRET"));
  EXPECT_EQ(BytesAt(r, 0x110, 16), Bytes("8F 46 FE 83 ED 02 50 B8 20 01 83 ED FE FF 66 FE"));
  EXPECT_EQ(r.warnings, WarningAt(2, 14, "undefined identifier p"));
}

TEST(Redefinition, WarnsAndLaterCallsReachTheNewSubroutine) {
  CompileResult r = CompileText(Module("SUB p RET\nSUB p RET\nSUB main p; RET"));
  // The second p at 11Ch; main at 128h calls it from 131h.
  EXPECT_EQ(TailFrom(r, 0x128), Bytes("8F 46 FE 83 ED 02 E8 EB FF 83 ED FE FF 66 FE"));
  EXPECT_EQ(r.warnings, WarningAt(3, 7, "subroutine allready defined"));
}

TEST(Redefinition, AnEmptyInlineRoutineIsAlreadyDefined) {
  // Its Address is its size, 0, but it is no subroutine waiting for a body.
  CompileResult r = CompileText(Module("INLINE nothing ())\nSUB nothing RET\nSUB main nothing; RET"));
  EXPECT_EQ(r.warnings, WarningAt(3, 13, "subroutine allready defined"));
  // main calls the subroutine at 110h from 125h.
  EXPECT_EQ(TailFrom(r, 0x11C), Bytes("8F 46 FE 83 ED 02 E8 EB FF 83 ED FE FF 66 FE"));
}

TEST(Libraries, ASubroutineHasItsNameRecordAndNoFrameCode) {
  CompileResult r = CompileText("LIBRARY l\nSUB p VAR a*;\n  a;\nRET\nSUB q* [3]\nRET\nEND\n");
  // Chain head 14h, the offset of q's record, whose link is p's offset 7.
  EXPECT_EQ(TailFrom(r, 0x100), Bytes("6C 69 62 37 71 14 00 "
                                      "00 00 1B 01 02 70 00 89 46 00 8B 46 00 "
                                      "07 00 1B 03 00 71 00"));
  EXPECT_EQ(r.targetKind, TargetKind::Library);
}

TEST(Libraries, AVectorSubroutineHasNoVectorJump) {
  CompileResult r = CompileText("LIBRARY l\nVECT p\nRET\nEND\n");
  EXPECT_EQ(TailFrom(r, 0x100), Bytes("6C 69 62 37 71 07 00 00 00 1B 01 00 70 00"));
}

}  // namespace
}  // namespace q7::test
