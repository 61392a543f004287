/*
 * Checks how a file is searched for along a semicolon-separated directory list. One parameterized
 * suite compares the ordered candidate names as plain text, while the fixture suite creates real
 * files in a scratch folder and checks which candidate is returned.
 */
#include <gtest/gtest.h>

#include "support/case_name.h"
#include <unistd.h>

#include <filesystem>

#include "platform/file_search.h"
#include "support/test_support.h"

namespace q7::platform {
namespace {

struct CandidatesCase {
  const char* name;
  std::string directories;
  std::vector<std::string> candidates;
};

void PrintTo(const CandidatesCase& c, std::ostream* os) { *os << c.name << " \"" << c.directories << '"'; }

class SearchCandidateOrder : public testing::TestWithParam<CandidatesCase> {};

TEST_P(SearchCandidateOrder, NameFirstThenEachDirectory) {
  EXPECT_EQ(SearchCandidates("m.q7", GetParam().directories), GetParam().candidates);
}

// A backslash joins directory and name unless the directory already ends in a backslash or a
// colon: "src" gives "src\m.q7", but "C:" gives "C:m.q7".
INSTANTIATE_TEST_SUITE_P(
    Lists, SearchCandidateOrder,
    testing::Values(CandidatesCase{"NoDirectories", "", {"m.q7"}},
                    // A directory ending in a letter, then a bare drive.
                    CandidatesCase{"FolderThenDrive", "src;C:", {"m.q7", "src\\m.q7", "C:m.q7"}},
                    CandidatesCase{"FolderEndingInBackslashThenParent", "lib\\;..\\x",
                                   {"m.q7", "lib\\m.q7", "..\\x\\m.q7"}},
                    // An empty entry gives the root directory; a final ";" adds none.
                    CandidatesCase{"EmptyFirstAndLastEntry", ";a;", {"m.q7", "\\m.q7", "a\\m.q7"}},
                    CandidatesCase{"EmptyEntryBetweenTwo", "a;;b", {"m.q7", "a\\m.q7", "\\m.q7", "b\\m.q7"}}),
    test::CaseName());

// Runs a test inside a scratch folder, since the bare name is looked up in
// the current directory.
class SearchFileOnDisk : public testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is saved before the change
  // and restored in TearDown, while dir_ still exists.
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(saved_); }
  test::ScratchDir dir_;

 private:
  std::filesystem::path saved_;
};

TEST_F(SearchFileOnDisk, TheNameItselfComesFirst) {
  dir_.Write("m.q7", "here");
  dir_.Write("src/m.q7", "there");
  EXPECT_EQ(SearchFile("m.q7", "src"), "m.q7");
}

TEST_F(SearchFileOnDisk, TakesTheFirstDirectoryThatHoldsTheFile) {
  dir_.Write("b/m.q7", "b");
  dir_.Write("c/m.q7", "c");
  // Folder "a" does not exist and is passed over; "b" and "c" both hold the file, so list order
  // decides.
  EXPECT_EQ(SearchFile("m.q7", "a;b;c"), "b\\m.q7");
}

TEST_F(SearchFileOnDisk, SkipsADirectoryOfThatName) {
  // Directories called m.q7 sit at the first two candidates, so a test for mere existence would
  // stop too early.
  std::filesystem::create_directories(dir_.path() / "m.q7");
  std::filesystem::create_directories(dir_.path() / "a" / "m.q7");
  dir_.Write("b/m.q7", "b");
  EXPECT_EQ(SearchFile("m.q7", "a;b"), "b\\m.q7");
}

TEST_F(SearchFileOnDisk, FindsNamesOfAnotherCase) {
  dir_.Write("Lib/M.Q7", "m");
  // The result keeps the spelling of the request and the list, not the "Lib/M.Q7" on disk.
  EXPECT_EQ(SearchFile("m.q7", "lib"), "lib\\m.q7");
}

TEST_F(SearchFileOnDisk, AbsoluteDirectoriesWork) {
  dir_.Write("abs/m.q7", "m");
  std::string abs = (dir_.path() / "abs").string();
  EXPECT_EQ(SearchFile("m.q7", "nowhere;" + abs), abs + "\\m.q7");
}

TEST_F(SearchFileOnDisk, EmptyWhenNoCandidateExists) {
  std::filesystem::create_directories(dir_.path() / "a");
  EXPECT_EQ(SearchFile("m.q7", "a;b;C:"), "");
}

}  // namespace
}  // namespace q7::platform
