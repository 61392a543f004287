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
  WriteTarget(Bytes{0xCD, 0x20}, (dir.path() / "prog.COM").string(), {(dir.path() / "prog.q7").string()});
  EXPECT_EQ(test::FilesIn(dir.path()), (std::set<std::string>{"prog.COM", "prog.q7"}));
  EXPECT_EQ(test::ReadWhole(dir.path() / "prog.COM"), "\xCD\x20");
  // An empty image is an empty file.
  WriteTarget(Bytes{}, (dir.path() / "prog.COM").string(), {(dir.path() / "prog.q7").string()});
  EXPECT_EQ(fs::file_size(dir.path() / "prog.COM"), 0u);
}

TEST(WriteTarget, AnUnwritableTargetIsAnErrorWithoutPosition) {
  test::ScratchDir dir;
  dir.Write("prog.q7", "src");
  std::string target = (dir.path() / "missing" / "prog.COM").string();
  try {
    WriteTarget(Bytes{0xC3}, target, {(dir.path() / "prog.q7").string()});
    FAIL() << "no error";
  } catch (const CompileError& e) {
    EXPECT_EQ(e.Report(), "\n**ERROR**cannot write target " + target + "\n");
  }
  EXPECT_EQ(test::FilesIn(dir.path()), (std::set<std::string>{"prog.q7"}));
}

TEST(WriteTarget, NeverReplacesASourceTheCompileRead) {
  test::ScratchDir dir;
  fs::path source = dir.Write("prog.COM", "source text");
  fs::path used = dir.Write("helper.q7", "used source");
  const std::vector<std::string> sources{source.string(), used.string()};
  // The same file under another case, as DOS would see it.
  EXPECT_THROW(WriteTarget(Bytes{0xC3}, (dir.path() / "PROG.com").string(), sources), CompileError);
  EXPECT_THROW(WriteTarget(Bytes{0xC3}, (dir.path() / "HELPER.Q7").string(), sources), CompileError);
  EXPECT_EQ(test::ReadWhole(source), "source text");
  EXPECT_EQ(test::ReadWhole(used), "used source");
}

}  // namespace
}  // namespace q7
