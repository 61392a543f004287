#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "case_name.h"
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
  const char* name;
  const char* path;
  const char* results;  // create, open, delete: "+" or the DOS error code
};

class RefusedPaths : public FileServices, public testing::WithParamInterface<PathCase> {};

TEST_P(RefusedPaths, GiveTheirDosErrorAndTouchNothingOutside) {
  fs::create_directory_symlink(scratch_.path(), inside() / "out");
  // Links whose targets do not exist yet: one out of the folder, one in it.
  fs::create_symlink(scratch_.path() / "made.txt", inside() / "gone.txt");
  fs::create_symlink("../../made.txt", inside() / "Sub" / "up.txt");
  fs::create_symlink("Sub", inside() / "in");
  fs::create_directory_symlink(scratch_.path() / "none", inside() / "none");
  Outcome run = RunInside("refused", {GetParam().path});
  EXPECT_EQ(run.out, GetParam().results);
  EXPECT_EQ(ReadText(scratch_.path() / "secret.txt"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator{}), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedPaths,
    testing::Values(PathCase{"AboveTheTop", "..\\secret.txt", "555"},
                    PathCase{"AboveTheTopByADetour", "Sub\\..\\..\\secret.txt", "555"},
                    PathCase{"AbsoluteWithBackslash", "\\secret.txt", "555"},
                    PathCase{"AbsoluteWithSlash", "/secret.txt", "555"},
                    PathCase{"AbsoluteOnDriveC", "C:\\secret.txt", "555"},
                    PathCase{"OtherDrive", "D:secret.txt", "555"},
                    PathCase{"LinkThatLeadsOut", "out\\secret.txt", "555"},
                    PathCase{"LinkThatLeadsOutToANewFile", "out\\new.txt", "555"},
                    PathCase{"LinkThatLeadsOutIgnoringCase", "OUT\\SECRET.TXT", "555"},
                    // Whether a folder exists outside does not show.
                    PathCase{"LinkThatLeadsOutToNoFolder", "none\\new.txt", "555"},
                    // The link itself is inside and may be deleted.
                    PathCase{"DanglingLinkOut", "gone.txt", "55+"},
                    PathCase{"DanglingRelativeLinkOut", "Sub\\up.txt", "55+"},
                    PathCase{"MissingFolder", "nodir\\new.txt", "333"},
                    // Fine: created and deleted.
                    PathCase{"DotsThatStayInside", "c:Sub\\.\\new.txt", "+++"},
                    PathCase{"LinkThatStaysInside", "in\\new.txt", "+++"}),
    CaseName());

// A FIFO, a socket or a device would block or act when opened: each is
// refused as a directory is, and may still be deleted.
struct SpecialCase {
  const char* name;
  std::function<bool(const fs::path&)> make;  // false: cannot be made here
  const char* results;                        // create, open, delete
};

class SpecialFiles : public FileServices, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreRefusedWithoutWaiting) {
  if (!GetParam().make(inside() / "SPECIAL")) GTEST_SKIP() << "cannot make one here";
  Outcome run = RunInside("refused", {"special"});
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.out, GetParam().results);
}

bool MakeSocket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = path.string();
  if (fd < 0 || name.size() >= sizeof address.sun_path) return false;
  name.copy(address.sun_path, name.size());
  bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the socket file stays
  return made;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFiles,
    testing::Values(
        SpecialCase{"Fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
                    "55+"},
        SpecialCase{"Socket", MakeSocket, "55+"},
        SpecialCase{"CharacterDevice",
                    [](const fs::path& p) {
                      return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
                    },
                    "55+"},
        SpecialCase{"Directory", [](const fs::path& p) { return ::mkdir(p.c_str(), 0755) == 0; },
                    "555"}),
    CaseName());

TEST_F(FileServices, DeviceInformationOfConsoleAndClosedHandles) {
  Outcome run = RunInside("device_info");
  // Handles 0 and 1 are redirected (drive C: files); handle 9 is not open.
  EXPECT_EQ(run.out, std::string("\x02\x00\x02\x00\x06\x00", 6));
}

TEST_F(FileServices, BuffersThatCrossTheTopOfMemoryAreRefused) {
  Outcome run = Execute(FixtureOptions("top_of_memory"), std::string(40, 'a'));
  // 16 bytes read, 17 refused both ways, the vector table untouched.
  EXPECT_EQ(run.out, "+55=");
}

// Of names that differ only in case, the exact one, else the smallest.
TEST_F(FileServices, CaseTwinsAreChosenByOneRule) {
  for (const char* name : {"gh", "GH", "AB", "ab"}) WriteText(inside() / name, name);
  for (auto [asked, opened] : {std::pair{"Gh", "GH"}, {"gH", "GH"}, {"gh", "gh"}, {"Ab", "AB"},
                               {"aB", "AB"}, {"ab", "ab"}}) {
    EXPECT_EQ(RunInside("show_file", {asked}).out, opened) << asked;
  }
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

// A folder's listing is kept, yet a file made since, by the program or
// from outside, is found at once.
TEST(DosFolder, SeesFilesMadeAfterItsListing) {
  ScratchFolder scratch;
  DosFolder folder(scratch.path());
  const fs::path root = fs::canonical(scratch.path());
  EXPECT_EQ(folder.Resolve("a.txt").value, root / "a.txt");
  WriteText(root / "A.TXT", "");
  EXPECT_EQ(folder.Resolve("a.txt").value, root / "A.TXT");
  WriteText(root / "B.TXT", "");
  folder.Changed(root / "B.TXT");
  EXPECT_EQ(folder.Resolve("b.txt").value, root / "B.TXT");
  fs::remove(root / "A.TXT");
  fs::remove(root / "B.TXT");
  EXPECT_EQ(folder.Resolve("a.txt").value, root / "a.txt");
}

}  // namespace
}  // namespace dosrun::test
