/*
 * Calls WriteTarget on real files in a scratch folder and checks both the disk and the error
 * reports. Each call passes the image, the target path and the list of files the compile has read;
 * a target that matches one of these is refused, and otherwise an existing file is replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/report.h"
#include "driver/target_file.h"
#include "support/test_support.h"

namespace q7 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

TEST(WriteTarget, WritesTheImageAndNothingElse) {
  test::ScratchDir dir;
  dir.Write("prog.q7", "src");
  dir.Write("prog.COM", "stale");
  // The old content is longer than the image, five bytes against two, so the exact comparison
  // below also shows that nothing stale remains at the end.
  WriteTarget(Bytes{0xCD, 0x20}, (dir.path() / "prog.COM").string(), {{"source", (dir.path() / "prog.q7").string()}});
  EXPECT_EQ(test::FilesIn(dir.path()), (std::set<std::string>{"prog.COM", "prog.q7"}));
  EXPECT_EQ(test::ReadWhole(dir.path() / "prog.COM"), "\xCD\x20");
  // An empty image is an empty file.
  WriteTarget(Bytes{}, (dir.path() / "prog.COM").string(), {{"source", (dir.path() / "prog.q7").string()}});
  EXPECT_EQ(fs::file_size(dir.path() / "prog.COM"), 0u);
}

TEST(WriteTarget, AnUnwritableTargetIsAnErrorWithoutPosition) {
  test::ScratchDir dir;
  dir.Write("prog.q7", "src");
  // The folder "missing" is never created, so the target cannot be opened for writing.
  std::string target = (dir.path() / "missing" / "prog.COM").string();
  try {
    WriteTarget(Bytes{0xC3}, target, {{"source", (dir.path() / "prog.q7").string()}});
    FAIL() << "no error";
  } catch (const CompileError& e) {
    EXPECT_EQ(e.Report(), "\n**ERROR**cannot write target " + target + "\n");
  }
  EXPECT_EQ(test::FilesIn(dir.path()), (std::set<std::string>{"prog.q7"}));
}

TEST(WriteTarget, NeverReplacesAFileTheCompileRead) {
  test::ScratchDir dir;
  fs::path source = dir.Write("prog.COM", "source text");
  fs::path used = dir.Write("helper.q7", "used source");
  fs::path library = dir.Write("std.LIB", "library");
  fs::path config = dir.Write("q7x86.cfg", "configuration");
  // The first member is the word that appears in the message: "library" gives "cannot overwrite
  // library".
  const std::vector<InputFile> inputs{
      {"source", source.string()}, {"source", used.string()}, {"library", library.string()}, {"configuration", config.string()}};
  // The same file under another case, as DOS would see it.
  for (auto [target, message] : {std::pair{"PROG.com", "cannot overwrite source "}, {"HELPER.Q7", "cannot overwrite source "},
                                 {"std.lib", "cannot overwrite library "}, {"Q7X86.CFG", "cannot overwrite configuration "}}) {
    // The report must show the target path as it was given, PROG.com, and not the input's own
    // spelling prog.COM.
    const std::string path = (dir.path() / target).string();
    try {
      WriteTarget(Bytes{0xC3}, path, inputs);
      // ADD_FAILURE lets the loop go on to the other targets, where FAIL would leave the test.
      ADD_FAILURE() << "no error for " << target;
    } catch (const CompileError& e) {
      EXPECT_EQ(e.Report(), "\n**ERROR**" + std::string(message) + path + "\n");
    }
  }
  // Read back after all four attempts, because an error alone would not show that the file was
  // left untouched.
  EXPECT_EQ(test::ReadWhole(source), "source text");
  EXPECT_EQ(test::ReadWhole(used), "used source");
  EXPECT_EQ(test::ReadWhole(library), "library");
  EXPECT_EQ(test::ReadWhole(config), "configuration");
}

}  // namespace
}  // namespace q7
