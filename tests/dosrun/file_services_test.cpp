#include <gtest/gtest.h>

#include "dosrun/dos_path.h"
#include "fixture_run.h"

namespace dosrun::test {
namespace {
namespace fs = std::filesystem;

// A scratch folder holding "inside/" (the program's drive C:) and, beside
// it, a file the program must not reach.
class FileServices : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(inside());
    fs::create_directory(inside() / "Sub");
    WriteText(scratch_.path() / "secret.txt", "keep");
  }
  fs::path inside() const { return scratch_.path() / "inside"; }

  Outcome RunInside(const std::string& fixture, std::vector<std::string> arguments = {}) {
    RunOptions options = FixtureOptions(fixture);
    options.folder = inside();
    options.arguments = std::move(arguments);
    return Execute(options);
  }

  ScratchFolder scratch_;
};

TEST_F(FileServices, CreateWriteReadSeekTruncateCloseDelete) {
  // "cde" read after a seek to 2, size 6, error 6 for a closed handle,
  // error 2 for the deleted file.
  Outcome run = RunInside("files");
  EXPECT_EQ(run.result.ExitStatus(), 0) << run.result.FaultMessage();
  EXPECT_EQ(run.out, "cde662");
  EXPECT_FALSE(fs::exists(inside() / "data.txt"));
}

TEST_F(FileServices, WriteOfZeroBytesTruncatesAtThePosition) {
  Outcome run = RunInside("truncated");
  EXPECT_EQ(run.result.ExitStatus(), 0);
  EXPECT_EQ(ReadText(inside() / "kept.txt"), "abcd");
}

TEST_F(FileServices, FindFilesWithoutRegardToCase) {
  WriteText(inside() / "Sub" / "Mixed.Txt", "x");
  Outcome run = RunInside("refused", {"SUB\\MIXED.TXT"});
  EXPECT_EQ(run.out, "+++");  // created over, opened and deleted the existing file
  EXPECT_FALSE(fs::exists(inside() / "Sub" / "Mixed.Txt"));
  EXPECT_FALSE(fs::exists(inside() / "Sub" / "MIXED.TXT"));
}

struct PathCase {
  const char* path;
  const char* results;  // create, open, delete: "+" or the DOS error code
};

class RefusedPaths : public FileServices, public testing::WithParamInterface<PathCase> {};

TEST_P(RefusedPaths, GiveTheirDosErrorAndTouchNothingOutside) {
  fs::create_directory_symlink(scratch_.path(), inside() / "out");
  Outcome run = RunInside("refused", {GetParam().path});
  EXPECT_EQ(run.out, GetParam().results);
  EXPECT_EQ(ReadText(scratch_.path() / "secret.txt"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator{}), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedPaths,
    testing::Values(PathCase{"..\\secret.txt", "555"},           // above the top
                    PathCase{"Sub\\..\\..\\secret.txt", "555"},  // above it by a detour
                    PathCase{"\\secret.txt", "555"},             // absolute
                    PathCase{"/secret.txt", "555"},
                    PathCase{"C:\\secret.txt", "555"},
                    PathCase{"D:secret.txt", "555"},             // another drive
                    PathCase{"out\\secret.txt", "555"},          // a link that leads out
                    PathCase{"nodir\\new.txt", "333"},           // path not found
                    PathCase{"c:Sub\\.\\new.txt", "+++"}));      // fine: created and deleted

TEST_F(FileServices, DeviceInformationOfConsoleAndClosedHandles) {
  Outcome run = RunInside("device_info");
  // Handles 0 and 1 are redirected (drive C: files); handle 9 is not open.
  EXPECT_EQ(run.out, std::string("\x02\x00\x02\x00\x06\x00", 6));
}

TEST(DosFolder, ResolvesInsideTheFolder) {
  ScratchFolder scratch;
  fs::create_directory(scratch.path() / "Dir");
  WriteText(scratch.path() / "Dir" / "File.TXT", "");
  DosFolder folder(scratch.path());
  const fs::path root = fs::canonical(scratch.path());
  EXPECT_EQ(folder.Resolve("dir\\file.txt").value, root / "Dir" / "File.TXT");
  EXPECT_EQ(folder.Resolve("C:DIR/new.txt").value, root / "Dir" / "new.txt");
  EXPECT_EQ(folder.Resolve("a\\..\\b").value, root / "b");
  EXPECT_EQ(folder.Resolve("").error, DosError::PathNotFound);
  EXPECT_EQ(folder.Resolve("..").error, DosError::AccessDenied);
}

}  // namespace
}  // namespace dosrun::test
