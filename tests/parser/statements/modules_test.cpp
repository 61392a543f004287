// Start-up code, library header, the statement loop, end, module, library
// and use of module sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "parser/compile_source.h"
#include "support/case_name.h"
#include "parser/statements/program_bytes.h"
#include "support/test_context.h"

namespace q7::test {
namespace {

// p at 110h (12 bytes), main at 11Ch; with the jump form of the start-up
// both move 4 bytes down.
const std::string TwoSubroutines = "SUB p\nRET\nSUB main\nRET\nEND\n";

struct StartupCase {
  const char* name;
  friend void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }
  std::string source;
  std::string startup;
};

class StartupForms : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupForms, SetUpBothStacksAndReachMain) {
  const StartupCase& c = GetParam();
  CompileResult r = CompileText(c.source);
  EXPECT_EQ(BytesAt(r, 0x100, Hex(c.startup).size()), Bytes(c.startup));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, StartupForms,
    ::testing::Values(
        // call main at 11Ch: 11Ch - 10Bh = 11h
        StartupCase{"CallWithDefaultStack", "MODULE m\n" + TwoSubroutines,
                    "FC 58 BD F5 FF BC F5 FB E8 11 00 B8 00 4C CD 21"},
        StartupCase{"NoReturnStack", "{$R 0}MODULE m\n" + TwoSubroutines,
                    "FC 58 BD F5 FF BC F5 FF E8 11 00 B8 00 4C CD 21"},
        StartupCase{"HalfKilobyteReturnStack", "{$R 512}MODULE m\n" + TwoSubroutines,
                    "FC 58 BD F5 FF BC F5 FD E8 11 00 B8 00 4C CD 21"},
        // jmp main at 118h: 118h - 10Ch = 0Ch
        StartupCase{"JumpForm", "{$J+}MODULE m\n" + TwoSubroutines, "FC 58 BD F5 FF BC F5 FB 50 E9 0C 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupForms, JumpFormIsTwelveBytesLong) {
  CompileResult r = CompileText("{$J+}MODULE m\n" + TwoSubroutines);
  EXPECT_EQ(BytesAt(r, 0x10C, 3), Bytes("8F 46 FE"));
  EXPECT_EQ(BytesAt(r, 0x118, 3), Bytes("8F 46 FE"));
}

TEST(LibraryHeader, WithoutSubroutinesTheChainHeadIsZero) {
  CompileResult r = CompileText("LIBRARY l\nEND\n");
  EXPECT_EQ(TailFrom(r, 0x100), Bytes("6C 69 62 37 71 00 00"));
  EXPECT_EQ(r.targetKind, TargetKind::Library);
}

// Sources whose only code is an empty main (12 bytes from 110h): what they
// add around it compiles to nothing.
struct EmptyMainCase {
  const char* name;
  friend void PrintTo(const EmptyMainCase& c, std::ostream* os) { *os << c.name; }
  std::string source;
};

class CompilesToTheEmptyMain : public ::testing::TestWithParam<EmptyMainCase> {};

TEST_P(CompilesToTheEmptyMain, AndNothingElse) {
  CompileResult r = CompileText(GetParam().source);
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 83 ED FE FF 66 FE"));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, CompilesToTheEmptyMain,
    testing::Values(EmptyMainCase{"semicolons alone", Module(";;\nSUB main ; ;;\nRET ;\n;")},
                    EmptyMainCase{"type and new", Module("TYPE NEW\nSUB main NEW TYPE\nRET")},
                    EmptyMainCase{"text after end not read", "MODULE m\nSUB main\nRET\nEND\n\x01 this is not Q7 ''''"},
                    EmptyMainCase{"a string as the module name", "MODULE 'my module'\nSUB main\nRET\nEND\n"}),
    CaseName());

TEST(EndStatement, OpenConstructsAreLeftWithoutMessage) {
  CompileResult r = CompileText("MODULE m\nSUB main\nWHILE\nEND\n");
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02"));
}

// The call must reach a copy placed behind the code, not run off its end.
TEST(EndStatement, ARoutineCalledInAnOpenSubroutineIsStillCopied) {
  CompileResult r = CompileText(
      "MODULE m\nINLINE long (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)\nSUB main\n'x' long\nEND\n");
  // the string at 11Dh, the copy behind it at 11Fh
  EXPECT_EQ(TailFrom(r, 0x110),
            Bytes("8F 46 FE 83 ED 02 50 B8 1D 01 E8 02 00 78 00 "
                  "8F 46 FE 83 ED 02 01 02 03 04 05 06 07 08 09 0A 0B 83 C5 02 FF 66 FE"));
}

TEST(LibraryStatement, LaterInAModuleMakesTheTargetALibrary) {
  CompileResult r = CompileText("MODULE m\nSUB main\nRET\nLIBRARY l\nEND\n");
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(r.targetKind, TargetKind::Library);
  EXPECT_EQ(BytesAt(r, 0x100, 2), Bytes("FC 58"));
}

TEST(MainLookup, FoldedIdentifiersDoNotMatchTheLowerCaseName) {
  EXPECT_EQ(CompileText("{$C+}MODULE m\nSUB main RET\nEND ").Report(),
            ErrorAt(3, 5, "subroutine main must be defined"));
  // main defined before the folding starts is found.
  CompileResult r = CompileText("MODULE m\nSUB main RET\n{$C+}END\n");
  EXPECT_TRUE(r.ok()) << r.Report();
}

// A module a, used from the main file, whose pa the main file calls.
const std::string UsedModuleA = "MODULE a\nSUB pa\nRET\nEND\n";
const std::string UsedModuleB = "MODULE b\nSUB pb\n  pa;\nRET\nEND\n";

TEST(UseStatement, CompilesModuleSourcesInPlaceInTheirOrder) {
  CompileResult r = CompileText("MODULE m\nSUB main\n  pa;\nRET\nUSE a, b;\nEND\n", "prog.q7",
                                {{"a.Q7", UsedModuleA}, {"b.Q7", UsedModuleB}});
  ASSERT_TRUE(r.ok()) << r.Report();
  // main (110h..11Eh) calls pa at 12Fh, placed after a's own start-up.
  EXPECT_EQ(BytesAt(r, 0x110, 15), Bytes("8F 46 FE 83 ED 02 E8 16 00 83 ED FE FF 66 FE"));
  // a's start-up at 11Fh calls the main already defined (110h - 12Ah).
  EXPECT_EQ(BytesAt(r, 0x11F, 16), Bytes("FC 58 BD F5 FF BC F5 FB E8 E6 FF B8 00 4C CD 21"));
  EXPECT_EQ(BytesAt(r, 0x12F, 12), Bytes("8F 46 FE 83 ED 02 83 ED FE FF 66 FE"));
  // b follows a: its start-up at 13Bh, then pb calling pa (12Fh - 154h).
  EXPECT_EQ(BytesAt(r, 0x13B, 2), Bytes("FC 58"));
  EXPECT_EQ(TailFrom(r, 0x14B), Bytes("8F 46 FE 83 ED 02 E8 DB FF 83 ED FE FF 66 FE"));
}

TEST(UseStatement, ASourceReachedTwiceIsCompiledOnce) {
  CompileResult once = CompileText("MODULE m\nSUB main\nRET\nUSE a;\nEND\n", "prog.q7", {{"a.Q7", UsedModuleA}});
  CompileResult twice =
      CompileText("MODULE m\nSUB main\nRET\nUSE a, a;\nEND\n", "prog.q7", {{"a.Q7", UsedModuleA}});
  ASSERT_TRUE(once.ok()) << once.Report();
  ASSERT_TRUE(twice.ok()) << twice.Report();
  EXPECT_EQ(once.image.size(), 0x110 + 12 + 16 + 12 - 0x100u);
  EXPECT_EQ(HexOf(twice.image), HexOf(once.image));
}

TEST(UseStatement, ModulesAreSearchedAlongTheModulePath) {
  ScratchDir dir;
  dir.Write("prog.q7", "MODULE m\nSUB main\nRET\nUSE a;\nEND\n");
  dir.Write("mods/a.Q7", UsedModuleA);
  TestContext t;
  t->ModulePath = (dir.path() / "none").string() + ";" + (dir.path() / "mods").string();
  CompileSourceFile(*t, (dir.path() / "prog.q7").string());
  // a's start-up follows main, then pa.
  std::vector<uint8_t> image = t->Code->Image();
  ASSERT_EQ(image.size(), 16 + 12 + 16 + 12u);
  EXPECT_EQ(HexOf({image.begin() + 0x1C, image.begin() + 0x1E}), "FC 58");
}

TEST(UseStatement, AUsedLibrarySourceLeavesTheProgramAModule) {
  CompileResult r = CompileText("MODULE m\nSUB main\nRET\nUSE l;\nEND\n", "prog.q7",
                                {{"l.Q7", "LIBRARY l\nSUB p*\nRET\nEND\n"}});
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(r.targetKind, TargetKind::Module);
  // The library's header lands where the use stands (never run, its chain
  // empty); p gets the entry and exit of a module's subroutine, no record.
  EXPECT_EQ(TailFrom(r, 0x11C), Bytes("6C 69 62 37 71 00 00 8F 46 FE 83 ED 02 83 ED FE FF 66 FE"));
}

// A used library clears the marks of the touched buckets; the module's own
// call of p, defined after main, must still be patched (11Fh - 119h).
TEST(UseStatement, ForwardCallsBeforeAUsedLibrarySourceArePatched) {
  CompileResult r = CompileText("MODULE m\nSUB main p RET\nSUB p RET\nUSE l;\nEND\n", "prog.q7",
                                {{"l.Q7", "LIBRARY l\nSUB q*\nRET\nEND\n"}});
  EXPECT_EQ(BytesAt(r, 0x110, 15), Bytes("8F 46 FE 83 ED 02 E8 06 00 83 ED FE FF 66 FE"));
}

TEST(HelloExample, CompilesToAStartupAndAGreeting) {
  std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / "../../../examples/hello.q7";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CompileResult r = CompileText(source, "hello.q7");
  ASSERT_TRUE(r.ok()) << r.Report();
  // puts (110h, 34 bytes) and newline (132h, 24 bytes) come first; main at 14Ah.
  EXPECT_EQ(BytesAt(r, 0x100, 16), Bytes("FC 58 BD F5 FF BC F5 FB E8 3F 00 B8 00 4C CD 21"));
  // main loads the greeting placed behind it (160h) and calls puts and newline.
  std::string greeting = HexOf(std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', 0});
  EXPECT_EQ(TailFrom(r, 0x14A),
            Bytes("8F 46 FE 83 ED 02 50 B8 60 01 E8 B9 FF E8 D8 FF 83 ED FE FF 66 FE") + " " + greeting);
}

}  // namespace
}  // namespace q7::test
