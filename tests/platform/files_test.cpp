#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"

namespace q7::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class DosLookup : public testing::Test {
 protected:
  // The scratch folder written with DOS separators.
  std::string Dos(const std::string& relative) const { return dir_.path().string() + "\\" + relative; }
  test::ScratchDir dir_;
};

TEST_F(DosLookup, ExactNameBeforeAnotherCase) {
  dir_.Write("a.txt", "lower");
  dir_.Write("A.TXT", "upper");
  EXPECT_EQ(ResolveDosPath(Dos("a.txt")), (dir_.path() / "a.txt").string());
  EXPECT_EQ(ResolveDosPath(Dos("A.TXT")), (dir_.path() / "A.TXT").string());
  // Neither spelling is exact: the smallest name wins, on every run.
  EXPECT_EQ(ResolveDosPath(Dos("A.txt")), (dir_.path() / "A.TXT").string());
}

TEST_F(DosLookup, EveryComponentIgnoresCaseAndBothSeparatorsWork) {
  dir_.Write("Src/Mods/Prog.Q7", "text");
  std::string found = (dir_.path() / "Src" / "Mods" / "Prog.Q7").string();
  EXPECT_EQ(ResolveDosPath(Dos("SRC\\mods\\prog.q7")), found);
  EXPECT_EQ(ResolveDosPath(Dos("src/MODS\\PROG.q7")), found);
  EXPECT_EQ(ResolveDosPath(Dos("src\\..\\SRC\\mods\\prog.q7")),
            (dir_.path() / "Src" / ".." / "Src" / "Mods" / "Prog.Q7").string());
  EXPECT_EQ(ResolveDosPath(Dos("src\\nope\\prog.q7")), std::nullopt);
  EXPECT_EQ(ResolveDosPath(Dos("src\\mods\\prog.q8")), std::nullopt);
}

// Through one compile's listings the answers are the ones a fresh look
// gives, in every folder of the path, however often a folder is asked.
TEST_F(DosLookup, ListingsGiveTheAnswersOfAFreshLook) {
  dir_.Write("Mods/a.q7", "a");
  dir_.Write("Mods/B.Q7", "b");
  dir_.Write("Mods/c.Q7", "upper");
  dir_.Write("Mods/C.q7", "lower");
  DirectoryListings listings;
  for (int round = 0; round < 2; ++round) {
    for (const char* name : {"mods\\A.Q7", "MODS\\b.q7", "mods\\c.q7", "Mods\\C.Q7", "mods\\d.q7", "nope\\a.q7"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ResolveDosPath(Dos(name), &listings), ResolveDosPath(Dos(name)));
    }
  }
  auto read = ReadFileBytes(Dos("MODS\\C.Q7"), &listings);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), "lower");  // "C.q7" is the smallest name
}

// A file read in pieces arrives whole, however long, and a long file of
// nothing but one byte value is no different.
TEST_F(DosLookup, ReadsLongFilesWhole) {
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  dir_.Write("LONG.BIN", bytes);
  auto read = ReadFileBytes(Dos("long.bin"));
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
  dir_.Write("EMPTY.BIN", "");
  auto empty = ReadFileBytes(Dos("empty.bin"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(DosLookup, RegularFileTestSkipsDirectories) {
  dir_.Write("Lib/Prog.Q7", "text");
  EXPECT_TRUE(IsExistingRegularFile(Dos("lib\\prog.q7")));
  EXPECT_FALSE(IsExistingRegularFile(Dos("lib")));
  EXPECT_FALSE(IsExistingRegularFile(Dos("LIB\\")));
  EXPECT_FALSE(IsExistingRegularFile(Dos("lib\\other.q7")));
  EXPECT_FALSE(IsExistingRegularFile(""));
}

TEST_F(DosLookup, ReadsEveryByteUnchanged) {
  std::string bytes("a\r\nb\x1A" "c\0d", 8);
  dir_.Write("DATA.BIN", bytes);
  auto read = ReadFileBytes(Dos("data.bin"));
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
  EXPECT_EQ(ReadFileBytes(Dos("missing.bin")), std::nullopt);
  fs::create_directories(dir_.path() / "folder");
  EXPECT_EQ(ReadFileBytes(Dos("folder")), std::nullopt);
}

TEST_F(DosLookup, AtomicWriteLeavesOnlyTheTarget) {
  dir_.Write("Out/keep.txt", "k");
  ASSERT_TRUE(WriteFileAtomically(Dos("out\\prog.COM"), Bytes{0xB4, 0x4C, 0xCD, 0x21}));
  EXPECT_EQ(test::FilesIn(dir_.path() / "Out"), (std::set<std::string>{"keep.txt", "prog.COM"}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / "Out" / "prog.COM"), "\xB4\x4C\xCD\x21");
}

TEST_F(DosLookup, AtomicWriteReplacesTheFileOfAnotherCase) {
  dir_.Write("PROG.COM", "old contents");
  ASSERT_TRUE(WriteFileAtomically(Dos("prog.com"), Bytes{0x90}));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"PROG.COM"}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / "PROG.COM"), "\x90");
}

TEST_F(DosLookup, AtomicWriteIntoAMissingDirectoryFailsCleanly) {
  EXPECT_FALSE(WriteFileAtomically(Dos("missing\\prog.COM"), Bytes{0x90}));
  EXPECT_TRUE(test::FilesIn(dir_.path()).empty());
}

TEST_F(DosLookup, AtomicWriteOverADirectoryFailsAndKeepsIt) {
  fs::create_directories(dir_.path() / "prog.COM" / "inner");
  EXPECT_FALSE(WriteFileAtomically(Dos("prog.COM"), Bytes{0x90}));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"prog.COM", "prog.COM/inner"}));
}

// Replacing a link to /dev/null by a plain file would, written as root to
// /dev/null itself, take the device away from every program.
TEST_F(DosLookup, AtomicWriteIntoADeviceWritesThroughAndKeepsIt) {
  fs::create_symlink("/dev/null", dir_.path() / "sink.com");
  ASSERT_TRUE(WriteFileAtomically(Dos("sink.com"), Bytes{0x90}));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "sink.com"));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"sink.com"}));
}

// A write through a symbolic link replaces the file at the end of the link
// chain, in that file's folder, and leaves every link in place; a dangling
// link gets its file made. "@" marks an absolute link, taken from the
// scratch folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // link, what it names
  const char* file;      // the file at the end of the chain
  bool fileExists;
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class AtomicWriteThroughLinks : public testing::TestWithParam<LinkCase> {
 protected:
  test::ScratchDir dir_;
};

TEST_P(AtomicWriteThroughLinks, ReplacesTheFileTheyNameAndKeepsTheLinks) {
  const LinkCase& c = GetParam();
  fs::create_directories(dir_.path() / "sub");
  if (c.fileExists) dir_.Write(c.file, "earlier");
  for (const auto& [link, target] : c.links) {
    std::string named = target[0] == '@' ? (dir_.path() / (target + 1)).string() : target;
    fs::create_symlink(named, dir_.path() / link);
  }
  std::set<std::string> before = test::FilesIn(dir_.path());
  before.insert(c.file);

  ASSERT_TRUE(WriteFileAtomically(dir_.path().string() + "/" + c.links.front().first, Bytes{0x90, 0xC3}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / c.file), "\x90\xC3");
  EXPECT_FALSE(fs::is_symlink(dir_.path() / c.file));
  for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(dir_.path() / link)) << link;
  EXPECT_EQ(test::FilesIn(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AtomicWriteThroughLinks,
    testing::Values(LinkCase{"Beside", {{"link.com", "real.com"}}, "real.com", true},
                    LinkCase{"IntoAnotherFolder", {{"link.com", "sub/real.com"}}, "sub/real.com", true},
                    LinkCase{"FromAnotherFolder", {{"sub/link.com", "../real.com"}}, "real.com", true},
                    LinkCase{"Absolute", {{"link.com", "@sub/real.com"}}, "sub/real.com", true},
                    LinkCase{"Chain", {{"a.com", "sub/b.com"}, {"sub/b.com", "real.com"}}, "sub/real.com", true},
                    LinkCase{"Dangling", {{"link.com", "sub/new.com"}}, "sub/new.com", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosLookup, AtomicWriteThroughALoopOfLinksFailsAndChangesNothing) {
  fs::create_symlink("b.com", dir_.path() / "a.com");
  fs::create_symlink("a.com", dir_.path() / "b.com");
  EXPECT_FALSE(WriteFileAtomically(Dos("a.com"), Bytes{0x90}));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"a.com", "b.com"}));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "a.com"));
}

// /dev/stdout leads to /proc/self/fd/1: the write goes to the open file,
// after what was written to it, as a write to the descriptor would; neither
// the link nor the file is replaced.
TEST_F(DosLookup, AtomicWriteThroughAnOpenDescriptorAppendsToItsFile) {
  std::string file = (dir_.path() / "out.txt").string();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "a", 1), 1);
  fs::create_symlink("/proc/self/fd/" + std::to_string(fd), dir_.path() / "stdout");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  ino_t before = st.st_ino;

  EXPECT_TRUE(WriteFileAtomically(Dos("stdout"), Bytes{'b', 'c'}));
  ::close(fd);
  EXPECT_EQ(test::ReadWhole(file), "abc");
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before);
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "stdout"));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"out.txt", "stdout"}));
}

// Writers that stand in for a disk that fails or a signal that arrives
// while the temporary file is half written.
bool FailingWriter(int fd, std::span<const uint8_t> bytes) {
  // Half the bytes reach the file, then the disk is full.
  [[maybe_unused]] ssize_t written = ::write(fd, bytes.data(), bytes.size() / 2);
  return false;
}
template <int Signal>
bool InterruptedWriter(int fd, std::span<const uint8_t> bytes) {
  if (::write(fd, bytes.data(), bytes.size() / 2) < 0) return false;
  ::raise(Signal);
  return WriteAllBytes(fd, bytes);
}

// Runs f in a child process; its wait status.
template <class F>
int StatusOfChild(F&& f) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(f());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

const std::string kEarlier = "earlier program";
const std::vector<uint8_t> kNewImage(4096, 0x90);

TEST_F(DosLookup, AFailedWriteKeepsTheEarlierTargetAndRemovesItsTemporaryFile) {
  dir_.Write("PROG.COM", kEarlier);
  EXPECT_FALSE(WriteFileAtomically(Dos("prog.com"), kNewImage, nullptr, FailingWriter));
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"PROG.COM"}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / "PROG.COM"), kEarlier);
}

TEST_F(DosLookup, AWriteBeyondTheFileSizeLimitFailsWithoutEndingTheProcess) {
  dir_.Write("prog.COM", kEarlier);
  const int status = StatusOfChild([&] {
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const bool written = WriteFileAtomically(Dos("prog.COM"), kNewImage);
    // The limit still holds for later writes: the handler was only borrowed.
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    return written || now.sa_handler != SIG_DFL ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"prog.COM"}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / "prog.COM"), kEarlier);
}

TEST_F(DosLookup, InterruptOrTerminateDuringTheWriteRemovesTheTemporaryFile) {
  for (auto [signal, writer] : {std::pair{SIGINT, &InterruptedWriter<SIGINT>},
                                std::pair{SIGTERM, &InterruptedWriter<SIGTERM>}}) {
    dir_.Write("prog.COM", kEarlier);
    const int status = StatusOfChild([&] { return WriteFileAtomically(Dos("prog.COM"), kNewImage, nullptr, writer) ? 0 : 1; });
    // The signal takes its usual course once the file is gone.
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"prog.COM"})) << "signal " << signal;
    EXPECT_EQ(test::ReadWhole(dir_.path() / "prog.COM"), kEarlier);
  }
}

TEST_F(DosLookup, AnIgnoredSignalDuringTheWriteStillRemovesTheFileAndFailsTheWrite) {
  dir_.Write("prog.COM", kEarlier);
  const int status = StatusOfChild([&] {
    ::signal(SIGTERM, SIG_IGN);
    const bool written = WriteFileAtomically(Dos("prog.COM"), kNewImage, nullptr, InterruptedWriter<SIGTERM>);
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    return written || now.sa_handler != SIG_IGN ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::set<std::string>{"prog.COM"}));
  EXPECT_EQ(test::ReadWhole(dir_.path() / "prog.COM"), kEarlier);
}

TEST_F(DosLookup, SameFileThroughCaseAndLinks) {
  fs::path prog = dir_.Write("Prog.q7", "x");
  dir_.Write("other.q7", "x");
  fs::create_symlink(prog, dir_.path() / "alias.q7");
  EXPECT_TRUE(IsSameExistingFile(Dos("PROG.Q7"), prog.string()));
  EXPECT_TRUE(IsSameExistingFile(Dos("alias.q7"), Dos("prog.q7")));
  EXPECT_FALSE(IsSameExistingFile(Dos("other.q7"), Dos("prog.q7")));
  EXPECT_FALSE(IsSameExistingFile(Dos("missing.q7"), Dos("missing.q7")));
}

}  // namespace
}  // namespace q7::platform
