#include <gtest/gtest.h>

#include "q7c/q7c_run.h"

namespace q7::test {
namespace {

const std::string kStar = "  INLINE (0x50, 0xB2, 0x2A, 0xB4, 0x02, 0xCD, 0x21, 0x58)\n";
const std::string kDash = "  INLINE (0x50, 0xB2, 0x2D, 0xB4, 0x02, 0xCD, 0x21, 0x58)\n";
// A module whose main calls star three times; star comes from a used file.
const std::string kUsesGreet = "MODULE p\nSUB main\n  star; star; star;\nRET\nUSE greet;\nEND\n";
const std::string kUsesGlib = "MODULE p\nUSE glib;\nSUB main\n  star; star;\nRET\nEND\n";

// Where the target goes and what it is named; each one runs under dosrun.
TEST(Q7cNames, WritesTheTargetBesideTheSourceOrWhereOSays) {
  struct Row {
    std::vector<std::string> args;
    const char* target;
  };
  const std::vector<Row> rows = {
      {{"./prog.q7"}, "prog.com"},
      {{"sub/dir.v2/prog.q7"}, "sub/dir.v2/prog.com"},
      {{"-o", "out/star.bin", "prog.q7"}, "out/star.bin"},
      {{"prog.q7", "-o", "STAR.COM"}, "STAR.COM"},
  };
  for (const Row& row : rows) {
    const std::string source = "MODULE p\nSUB main\n  star;\nRET\nSUB star\n" + kStar + "RET\nEND\n";
    FrontEndFolder folder({{"prog.q7", source}, {"sub/dir.v2/prog.q7", source}, {"out/keep", ""}});
    ProcessResult compile = folder.Q7c(row.args);
    ASSERT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(FilesIn(folder.path()).count(row.target), 1u) << row.target;
    EXPECT_EQ(folder.Dosrun(row.target).out, "*") << row.target;
  }
}

// Every file q7c writes goes through a symbolic link to the file it names,
// which is replaced; a dangling link gets its file; /dev/stdout stays.
TEST(Q7cNames, WritesThroughSymbolicLinks) {
  const std::string source = "MODULE p\nSUB main\n  star;\nRET\nSUB star\n" + kStar + "RET\nEND\n";
  FrontEndFolder folder({{"prog.q7", source}, {"bin/real.com", "earlier"}, {"maps/keep", ""}});
  std::filesystem::create_symlink("bin/real.com", folder.path() / "link.com");
  std::filesystem::create_symlink("maps/p.map", folder.path() / "p.map");
  ProcessResult compile = folder.Q7c({"-o", "link.com", "--map", "p.map", "-l", "/dev/stdout", "prog.q7"});
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.com"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "p.map"));
  EXPECT_EQ(folder.Dosrun("bin/real.com").out, "*");
  EXPECT_NE(folder.Read("maps/p.map").find(" sub main"), std::string::npos);
  EXPECT_NE(compile.out.find("MODULE p"), std::string::npos) << compile.out;
  EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
}

// A library source compiled by q7c becomes a .lib; -L finds it, and a
// program that uses it runs.
TEST(Q7cSearch, LibraryFolderFromTheCommandLine) {
  FrontEndFolder folder({{"src/glib.q7", "LIBRARY glib\nSUB star\n" + kStar + "RET\nEND\n"}, {"prog.q7", kUsesGlib}});
  ASSERT_EQ(folder.Q7c({"src/glib.q7"}).status, 0);
  ASSERT_EQ(FilesIn(folder.path()).count("src/glib.lib"), 1u);
  EXPECT_NE(folder.Q7c({"prog.q7"}).err.find("cann't load library (glib)"), std::string::npos);
  ProcessResult compile = folder.Q7c({"-L", "src", "prog.q7"});
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_EQ(folder.Dosrun("prog.com").out, "**");
}

// -I folders come before the configuration's, in the order given.
TEST(Q7cSearch, ModuleFoldersComeBeforeTheConfiguration) {
  FrontEndFolder folder({{"stars/greet.q7", "MODULE greet\nSUB star\n" + kStar + "RET\nEND\n"},
                         {"dashes/greet.q7", "MODULE greet\nSUB star\n" + kDash + "RET\nEND\n"},
                         {"dashes.cfg", "module\ndashes\n"},
                         {"prog.q7", kUsesGreet}});
  struct Row {
    std::vector<std::string> args;
    const char* output;
  };
  const std::vector<Row> rows = {
      {{"--config", "dashes.cfg", "prog.q7"}, "---"},
      {{"--config", "dashes.cfg", "-I", "stars", "prog.q7"}, "***"},
      {{"-I", "dashes", "-Istars", "prog.q7"}, "---"},
  };
  for (const Row& row : rows) {
    ProcessResult compile = folder.Q7c(row.args);
    ASSERT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(folder.Dosrun("prog.com").out, row.output);
  }
}

// The standard library of the build is found without a configuration.
TEST(Q7cSearch, StandardLibraryWithoutOptions) {
  FrontEndFolder folder(std::map<std::string, std::string>{{"prog.q7", "MODULE p\nUSE std;\nSUB main\n  putn(6 * 7);\nRET\nEND\n"}});
  ProcessResult compile = folder.Q7c({"prog.q7"});
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_EQ(folder.Dosrun("prog.com").out, "42");
}

}  // namespace
}  // namespace q7::test
