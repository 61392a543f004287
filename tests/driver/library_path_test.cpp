// The library key of the configuration names the folders that the loader
// searches.
#include <gtest/gtest.h>

#include <string>

#include "compiler/read_config.h"
#include "libraries/library_file.h"
#include "libraries/library_loader.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

// A missing routine or one without code becomes a readable text, so a failed lookup shows up as a
// mismatch instead of a null dereference.
std::string CodeOf(const Symbol* routine) {
  if (!routine || !routine->CodeBytes) return "(no code)";
  return HexOf(std::vector<uint8_t>(routine->CodeBytes, routine->CodeBytes + routine->CodeSize));
}

TEST(LibraryPath, TheLibraryKeyOfTheConfigurationNamesTheFoldersSearched) {
  ScratchDir dir;
  const std::string first = (dir.path() / "first").string(), second = (dir.path() / "second").string();
  // Both copies of other.LIB define the routine o, but with different code, 01 here and 03 in the
  // second folder. The byte found at the end therefore tells which file was loaded.
  dir.Write("first/other.LIB", LibraryFile({{"o", 1, 0, "\x01"}}));
  dir.Write("second/Found.lib", LibraryFile({{"f", 1, 0, "\x02"}}));  // found without regard to case
  dir.Write("second/other.LIB", LibraryFile({{"o", 1, 0, "\x03"}}));
  dir.Write("q7x86.cfg", "library\r\n" + first + ";" + second + "\r\n");

  TestContext tc;
  ReadConfig(*tc, (dir.path() / "q7x86.cfg").string());
  // The value stays one string with its semicolon; LoadLibrary receives it whole.
  EXPECT_EQ(tc->LibraryPath, first + ";" + second);
  EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(tc->Libraries, *tc->Symbols, tc->LibraryPath, "found"); }), "(no error)");
  EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(tc->Libraries, *tc->Symbols, tc->LibraryPath, "other"); }), "(no error)");
  // Found.lib exists only in the second folder, so this also shows that the search goes on past
  // the first.
  EXPECT_EQ(CodeOf(tc->Symbols->Lookup("f", kPublic)), "02");
  EXPECT_EQ(CodeOf(tc->Symbols->Lookup("o", kPublic)), "01");  // the first folder wins
}

}  // namespace
}  // namespace q7::test
