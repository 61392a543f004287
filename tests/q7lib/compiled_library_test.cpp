// The built compiler writes a library, and the built inspector reads it.
#include <gtest/gtest.h>

#include "q7lib/library_image.h"
#include "q7lib/scratch_folder.h"
#include "support/case_name.h"

namespace q7lib {
namespace {

using test::Hex;
using test::LibraryImage;
using test::RunTool;
using test::ToolRun;

// In a library a subroutine has no entry or exit code: twice holds only
// the store of its parameter (89 46 00 58) and its body, one nothing.
constexpr char kDemoSource[] =
    "LIBRARY demo\n"
    "SUB twice* [3] VAR x*;\n"
    "  INLINE (0x03, 0xC0)\n"
    "RET\n"
    "SUB one\n"
    "RET\n"
    "END\n";

// A variable before the first routine and a string literal after a body.
constexpr char kStoreSource[] =
    "LIBRARY store\n"
    "VAR count;\n"
    "SUB hello\n"
    "  'hi';\n"
    "RET\n"
    "END\n";

// Calls inside the library three deep, each level with a string and a copy
// of t in its range.
constexpr char kCallsSource[] =
    "{$S 0}\n"
    "LIBRARY calls\n"
    "INLINE t (0xAA)\n"
    "SUB star* t; 'x'; RET\n"
    "SUB two* star; 'y'; star; RET\n"
    "SUB four* two; two; t; RET\n"
    "END\n";

class CompiledLibrary : public testing::Test {
 protected:
  // Compiles NAME.q7 into NAME.LIB in the scratch folder.
  void Compile(const std::string& name, const std::string& source) {
    folder_.Write(name + ".q7", source);
    const ToolRun compile = RunTool(folder_.path(), Q7_RUN_PROGRAM, {name});
    ASSERT_EQ(compile.status, 0) << compile.out;
  }
  ToolRun Inspect(const std::vector<std::string>& args) { return RunTool(folder_.path(), Q7LIB_PROGRAM, args); }

  test::ScratchFolder folder_;
};

TEST_F(CompiledLibrary, ListsEachRoutineOfTheCompiledFile) {
  Compile("demo", kDemoSource);
  const ToolRun run = Inspect({"demo.LIB"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "demo.LIB: 33 bytes, chain head 0018h\n"
            "record  code   size  priority  params  name\n"
            "0007h   0012h     6         3       2  twice\n"
            "0018h   0021h     0         1       0  one\n"
            "2 routines, 6 bytes of code\n");
}

TEST_F(CompiledLibrary, DisassemblesTheParameterStoreAndTheBody) {
  Compile("demo", kDemoSource);
  const ToolRun run = Inspect({"--disassemble", "demo.LIB", "twice"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\ntwice: record 0007h, 6 bytes of code at 0112h, priority 3, 2 parameter bytes\n"
                         "  0112  89 46 00                 mov word ptr [bp], ax\n"
                         "  0115  58                       pop ax\n"
                         "  0116  03 C0                    add ax, ax\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("\none: record"), std::string::npos) << run.out;
}

TEST_F(CompiledLibrary, AStringTravelsInsideItsRoutinesRange) {
  Compile("store", kStoreSource);
  const ToolRun run = Inspect({"-d", "store.LIB"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 routine, 14 bytes of code, 2 bytes before the first record\n"), std::string::npos)
      << run.out;
  // The text of 'hi' lies at 011Fh, 7 bytes past the pop that learns where
  // the code runs; the last statement jumps over it to the range's end.
  EXPECT_NE(run.out.find("  0115  E8 00 00                 call 0x118\n"
                         "  0118  58                       pop ax\n"
                         "  0119  05 07 00                 add ax, 7\n"
                         "  011C  E9 03 00                 jmp 0x122\n"),
            std::string::npos)
      << run.out;
}

TEST_F(CompiledLibrary, CheckPassesTheCompiledFileAndFailsACutOne) {
  Compile("demo", kDemoSource);
  ToolRun run = Inspect({"--check", "demo.LIB"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "demo.LIB: valid, 2 routines\n");

  std::vector<uint8_t> bytes = folder_.Read("demo.LIB");
  bytes.resize(0x1F);  // inside the name of one
  folder_.Write("cut.LIB", bytes);
  run = Inspect({"--check", "cut.LIB"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "cut.LIB: 001Dh: error: name has no 0 byte before the end of the file\n"
            "cut.LIB: 1 error\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* shown;  // a text the run must show on stdout or stderr
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<UsageCase> {};

TEST_P(CommandLine, GivesItsStatusAndSaysWhy) {
  const UsageCase& c = GetParam();
  test::ScratchFolder folder;
  folder.Write("x.LIB", std::vector<uint8_t>{'l', 'i', 'b', '7', 'q', 0, 0});
  const ToolRun run = RunTool(folder.path(), Q7LIB_PROGRAM, c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_NE((run.out + run.err).find(c.shown), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(UsageCase{"help", {"--help"}, 0, "--disassemble"},
                    UsageCase{"help names the exit statuses", {"--help"}, 0, "2 for a bad command line"},
                    UsageCase{"no file", {}, 2, "FILE is required"},
                    UsageCase{"unknown option", {"--frobnicate", "x.LIB"}, 2, "--frobnicate"},
                    UsageCase{"check and disassemble at once", {"-c", "-d", "x.LIB"}, 2, "excludes"},
                    UsageCase{"a name without disassemble", {"x.LIB", "add"}, 2, "requires --disassemble"},
                    UsageCase{"linked without disassemble", {"--linked", "x.LIB"}, 2, "requires --disassemble"},
                    UsageCase{"missing file", {"none.LIB"}, 1, "q7lib: cannot read none.LIB"}),
    q7::test::CaseName());

TEST_F(CompiledLibrary, CheckPassesCallsAndStringsAndFindsTheOldLayout) {
  Compile("calls", kCallsSource);
  ToolRun run = Inspect({"--check", "calls.LIB"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "calls.LIB: valid, 3 routines\n");

  // A call of a copy that the statements before it run into.
  LibraryImage old;
  old.Routine("p", 1, 0, Hex("E8 00 00 8F 46 FE 83 ED 02 AA 83 C5 02 FF 66 FE"));
  folder_.Write("old.LIB", old.Bytes());
  run = Inspect({"--check", "old.LIB"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "old.LIB: 000Eh: error: routine p runs on into the bytes at 0111h\n"
            "old.LIB: 1 error\n");
}

}  // namespace
}  // namespace q7lib
