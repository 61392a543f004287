#include <gtest/gtest.h>

#include "support/case_name.h"

#include <sys/stat.h>

#include <map>
#include <optional>

#include "process/run_process.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

// One run of the compiler: the files it starts with, its arguments, and what
// it must print, return and leave behind. Compile cases add rows with their
// sources and the exact bytes of the target in `contents`.
struct ProcessCase {
  const char* name;
  std::map<std::string, std::string> given;  // file (with "/" folders) -> content
  std::vector<std::string> args;
  int status = 0;
  std::optional<std::string> out;     // the exact standard output, when fixed
  std::vector<std::string> outLacks;  // texts that must not appear in it
  std::set<std::string> left;         // every file and folder after the run
  std::map<std::string, std::string> contents = {};  // file -> exact content after the run
  std::optional<long> fileSizeLimit = std::nullopt;  // bytes a file may grow to
};

const std::string kUsage =
    " Q7 Compiler by Mervalo (v.5.2.2.b)\n USAGE: run <source[.q7]> [target[.com|.lib]] \n\n";
const std::string kCannotOpen = "\n**ERROR**can'nt open text\n";
// A source that no version of the compiler accepts.
const std::string kNotAProgram = "this is not a program\n";
const std::string kEarlierTarget("earlier target\r\n\x1A\0\xFF", 19);
// A module that compiles the source it uses, then fails.
const std::string kFailsAfterUsingHelper = "MODULE prog\nSUB main RET\nUSE helper;\nSUB more RET\nEND\n";
const std::string kUsesHelper = "MODULE prog\nSUB main RET\nUSE helper;\nEND\n";
const std::string kHelperSource = "MODULE helper\nSUB help RET\nEND\n";
const std::string kConfig = "module\n.\nlibrary\n.\n";
// 2,048 bytes of code after the start-up sequence.
const std::string kTwoKilobyteProgram =
    "MODULE prog\nSUB main INLINE (" + [] {
      std::string nops = "0x90";
      for (int i = 1; i < 2048; ++i) nops += ",0x90";
      return nops;
    }() + ") RET\nEND\n";

void PrintTo(const ProcessCase& c, std::ostream* os) { *os << c.name; }

class CompilerRun : public testing::TestWithParam<ProcessCase> {};

TEST_P(CompilerRun, PrintsReturnsAndLeaves) {
  const ProcessCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, content] : c.given) dir.Write(name, content);

  ProcessResult run = RunCompiler(dir.path(), c.args, c.fileSizeLimit);

  EXPECT_EQ(run.status, c.status) << run.out;
  if (c.out) {
    EXPECT_EQ(run.out, *c.out);
  }
  for (const auto& text : c.outLacks) EXPECT_EQ(run.out.find(text), std::string::npos) << run.out;
  // A failed run ends at its error: no memory report follows.
  if (c.status != 0) {
    EXPECT_EQ(run.out.find("memory in use"), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.err, "");
  // FilesIn lists every entry: a temporary file left behind shows too.
  EXPECT_EQ(FilesIn(dir.path()), c.left);
  for (const auto& [name, content] : c.contents) EXPECT_EQ(ReadWhole(dir.path() / name), content) << name;
}

// A FIFO would wait for a writer: it is refused at once, as a missing
// source is.
TEST(CompilerRun, ASourceThatIsAFifoIsRefusedAtOnce) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "prog.q7").c_str(), 0600), 0);
  ProcessResult run = RunCompiler(dir.path(), {"prog"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kCannotOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, CompilerRun,
    testing::Values(
        ProcessCase{"no_argument", {}, {}, 0, kUsage, {}, {}},
        ProcessCase{"missing_source", {}, {"prog"}, 1, kCannotOpen, {}, {}},
        ProcessCase{"missing_source_with_its_own_extension", {{"prog.q7", "x"}}, {"prog.txt", "out"}, 1,
                    kCannotOpen, {}, {"prog.q7"}},
        ProcessCase{"source_found_ignoring_case", {{"PROG.Q7", kNotAProgram}}, {"prog"}, 1, std::nullopt,
                    {"can'nt open text"}, {"PROG.Q7"}},
        ProcessCase{"source_in_a_folder_named_with_backslashes",
                    {{"Src/prog.q7", kNotAProgram}, {"Src/prog.COM", "stale"}},
                    {"src\\prog.q7"},
                    1,
                    std::nullopt,
                    {"can'nt open text"},
                    {"Src", "Src/prog.COM", "Src/prog.q7"},
                    {{"Src/prog.COM", "stale"}}},
        // A failed run changes no file: an earlier target stays byte for byte,
        // whichever name the target has.
        ProcessCase{"earlier_target_kept_after_a_failed_compile",
                    {{"prog.q7", kNotAProgram}, {"prog.COM", kEarlierTarget}}, {"prog"}, 1, std::nullopt, {},
                    {"prog.COM", "prog.q7"}, {{"prog.COM", kEarlierTarget}}},
        // Whatever kind the used source that failed was, both kinds stay.
        ProcessCase{"failure_inside_a_used_library_source_keeps_both_targets",
                    {{"prog.q7", "MODULE m\nUSE tools;\nEND\n"},
                     {"tools.q7", "LIBRARY tools\nSUB f* ) RET\nEND\n"},
                     {"prog.COM", kEarlierTarget},
                     {"prog.LIB", "other"}},
                    {"prog"},
                    1,
                    std::nullopt,
                    {},
                    {"prog.COM", "prog.LIB", "prog.q7", "tools.q7"},
                    {{"prog.COM", kEarlierTarget}, {"prog.LIB", "other"}}},
        ProcessCase{"earlier_target_of_another_case_kept",
                    {{"prog.q7", kNotAProgram}, {"PROG.COM", kEarlierTarget}}, {"prog"}, 1, std::nullopt, {},
                    {"PROG.COM", "prog.q7"}, {{"PROG.COM", kEarlierTarget}}},
        ProcessCase{"missing_source_keeps_the_target_without_a_source", {{"NOSUCH.COM", kEarlierTarget}},
                    {"nosuch"}, 1, kCannotOpen, {}, {"NOSUCH.COM"}, {{"NOSUCH.COM", kEarlierTarget}}},
        ProcessCase{"missing_source_keeps_a_typed_target_and_third_argument_ignored",
                    {{"data.txt", kEarlierTarget}, {"extra", "kept"}}, {"nosuch.q7", "data.txt", "extra"}, 1,
                    kCannotOpen, {}, {"data.txt", "extra"}, {{"data.txt", kEarlierTarget}, {"extra", "kept"}}},
        ProcessCase{"failed_compile_keeps_a_used_source_named_as_target",
                    {{"prog.q7", kFailsAfterUsingHelper}, {"helper.q7", kHelperSource}}, {"prog", "helper.q7"}, 1,
                    std::nullopt, {"can'nt open text"}, {"helper.q7", "prog.q7"},
                    {{"helper.q7", kHelperSource}}},
        // Nor does a successful one replace a source it used.
        ProcessCase{"used_source_named_as_target_is_refused",
                    {{"prog.q7", kUsesHelper}, {"helper.q7", kHelperSource}}, {"prog", "helper.q7"}, 1,
                    "\n**ERROR**cannot overwrite source helper.q7\n", {}, {"helper.q7", "prog.q7"},
                    {{"helper.q7", kHelperSource}}},
        ProcessCase{"failed_compile_keeps_the_config_file_named_as_target",
                    {{"prog.q7", kNotAProgram}, {"q7x86.cfg", kConfig}}, {"prog", "q7x86.cfg"}, 1, std::nullopt,
                    {"invalid cfg parameter"}, {"prog.q7", "q7x86.cfg"}, {{"q7x86.cfg", kConfig}}},
        // A full disk: the image does not fit under the file size limit.
        ProcessCase{"write_beyond_the_file_size_limit_keeps_the_earlier_target",
                    {{"prog.q7", kTwoKilobyteProgram}, {"prog.COM", kEarlierTarget}}, {"prog"}, 1,
                    "\n**ERROR**cannot write target prog.COM\n", {}, {"prog.COM", "prog.q7"},
                    {{"prog.COM", kEarlierTarget}}, 1024},
        ProcessCase{"source_named_like_its_target_is_kept",
                    {{"prog.COM", kNotAProgram}}, {"prog.COM"}, 1, std::nullopt, {},
                    {"prog.COM"}, {{"prog.COM", kNotAProgram}}},
        ProcessCase{"config_key_of_another_case_stops_before_compiling",
                    {{"q7x86.cfg", "Module\nsrc\n"}, {"prog.q7", kNotAProgram}}, {"prog"}, 1,
                    "\ninvalid cfg parameter \"Module\"\n", {}, {"prog.q7", "q7x86.cfg"}},
        ProcessCase{"config_empty_line_after_the_last_pair",
                    {{"q7x86.cfg", "module\nsrc\nlibrary\nlib\n\n"}, {"prog.q7", kNotAProgram}}, {"prog"}, 1,
                    "\ninvalid cfg parameter \"\"\n", {}, {"prog.q7", "q7x86.cfg"}},
        ProcessCase{"config_read_also_without_argument", {{"q7x86.cfg", "paths\nx\n"}}, {}, 1,
                    "\ninvalid cfg parameter \"paths\"\n", {}, {"q7x86.cfg"}},
        ProcessCase{"config_file_found_ignoring_case", {{"Q7X86.CFG", "Library\nlib\n"}}, {"prog"}, 1,
                    "\ninvalid cfg parameter \"Library\"\n", {}, {"Q7X86.CFG"}},
        ProcessCase{"config_with_cr_lf_line_ends_accepted",
                    {{"q7x86.cfg", "module\r\nsrc\r\nlibrary\r\nlib\r\n"}, {"prog.q7", kNotAProgram}},
                    {"prog"},
                    1,
                    std::nullopt,
                    {"invalid cfg parameter", "can'nt open text"},
                    {"prog.q7", "q7x86.cfg"}}),
    CaseName());

}  // namespace
}  // namespace q7::test
