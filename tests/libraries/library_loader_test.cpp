// Loading .LIB files: the chain of name records becomes library routines,
// a name is loaded once, later definitions hide earlier ones, the library
// path is searched.
#include "libraries/library_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "libraries/library_file.h"
#include "platform/host_files.h"
#include "platform/memory_files.h"
#include "support/test_support.h"
#include "symbols/symbol_parts.h"

namespace q7::test {
namespace {

std::string CodeOf(const Symbol* routine) {
  if (!routine || !routine->CodeBytes) return "(no code)";
  return HexOf(std::vector<uint8_t>(routine->CodeBytes, routine->CodeBytes + routine->CodeSize));
}

std::size_t SymbolCount(const SymbolTable& symbols) {
  std::size_t count = 0;
  for (const auto& bucket : symbols.Buckets) {
    for (const Symbol* s = bucket.get(); s; s = s->Chain.get()) ++count;
  }
  return count;
}

// The loader with its shelf and symbols; the library path is one scratch folder.
class LoaderTest : public ::testing::Test {
 protected:
  void Write(const std::string& file, const std::string& bytes) { dir.Write(file, bytes); }
  std::string Load(const std::string& name) {
    return CompileErrorOf([&] { LoadLibrary(shelf, parts.symbols, dir.path().string(), name); });
  }
  Symbol* Routine(const std::string& name) { return parts.symbols.Lookup(name, kPublic); }

  ScratchDir dir;
  SymbolParts parts;
  platform::HostFiles files;
  LibraryShelf shelf{parts.heap, parts.report};
  LoaderTest() { shelf.Files = &files; }
};

TEST_F(LoaderTest, EachRecordBecomesARoutineWithItsPriorityParameterBytesAndCode) {
  Write("ops.LIB", LibraryFile({{"+", 5, 0, "\x5B\x01\xD8"},
                                {"put", 1, 4, "\x89\x46\x02\x58"},
                                {"last", 255, 255, ""},  // its name's 0 ends the file
                                {":=", 11, 0, "\x5B\x89\x07\x58"}}));
  ASSERT_EQ(Load("ops"), "(no error)");
  struct Expected {
    const char* name;
    uint16_t priority, paramBytes;
    const char* code;
  };
  const Expected cases[] = {
      {"+", 5, 0, "5B 01 D8"}, {"put", 1, 4, "89 46 02 58"}, {"last", 255, 255, ""}, {":=", 11, 0, "5B 89 07 58"}};
  for (const Expected& c : cases) {
    Symbol* s = Routine(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->Kind, SymbolKind::Sub) << c.name;
    EXPECT_EQ(s->Visibility, 2) << c.name;
    EXPECT_TRUE(s->HasCode) << c.name;
    EXPECT_EQ(s->Priority, c.priority) << c.name;
    EXPECT_EQ(s->ParamSize, c.paramBytes) << c.name;
    EXPECT_EQ(CodeOf(s), c.code) << c.name;
  }
}

TEST_F(LoaderTest, TheSameNameIsLoadedOnceWhateverBecomesOfTheFile) {
  Write("once.LIB", LibraryFile({{"f", 1, 0, "\xAA"}}));
  ASSERT_EQ(Load("once"), "(no error)");
  Symbol* f = Routine("f");
  const std::size_t count = SymbolCount(parts.symbols);

  std::filesystem::remove(dir.path() / "once.LIB");
  EXPECT_EQ(Load("once"), "(no error)");
  Write("once.LIB", LibraryFile({{"f", 1, 0, "\xBB"}, {"g", 1, 0, "\xCC"}}));
  EXPECT_EQ(Load("once"), "(no error)");

  EXPECT_EQ(Routine("f"), f);
  EXPECT_EQ(CodeOf(f), "AA");
  EXPECT_EQ(Routine("g"), nullptr);
  EXPECT_EQ(SymbolCount(parts.symbols), count);
  EXPECT_EQ(shelf.Loaded.size(), 1u);
  // Names are compared exactly: another spelling is another library.
  EXPECT_EQ(Load("ONCE"), "(no error)");
  EXPECT_EQ(shelf.Loaded.size(), 2u);
  EXPECT_EQ(CodeOf(Routine("g")), "CC");
}

TEST_F(LoaderTest, AShelfClearedForANewCompileLoadsTheNameAgain) {
  Write("again.LIB", LibraryFile({{"f", 1, 0, "\xAA"}}));
  ASSERT_EQ(Load("again"), "(no error)");
  shelf.Loaded.clear();
  Write("again.LIB", LibraryFile({{"f", 1, 0, "\xBB"}}));
  EXPECT_EQ(Load("again"), "(no error)");
  EXPECT_EQ(shelf.Loaded.size(), 1u);
  EXPECT_EQ(CodeOf(Routine("f")), "BB");
  EXPECT_EQ(Load("again"), "(no error)");
  EXPECT_EQ(shelf.Loaded.size(), 1u);
}

TEST_F(LoaderTest, ARoutineOfALaterLibraryHidesOneOfTheSameName) {
  Write("first.LIB", LibraryFile({{"f", 1, 0, "\xAA"}, {"g", 1, 0, "\xCC"}}));
  Write("second.LIB", LibraryFile({{"f", 3, 0, "\xBB"}}));
  ASSERT_EQ(Load("first"), "(no error)");
  ASSERT_EQ(Load("second"), "(no error)");
  EXPECT_EQ(CodeOf(Routine("f")), "BB");
  EXPECT_EQ(Routine("f")->Priority, 3);
  EXPECT_EQ(CodeOf(Routine("g")), "CC");
}

TEST_F(LoaderTest, WithinOneFileTheFirstOfTwoRecordsOfOneNameWins) {
  Write("twice.LIB", LibraryFile({{"f", 2, 0, "\xAA"}, {"f", 3, 0, "\xBB\xBB"}}));
  ASSERT_EQ(Load("twice"), "(no error)");
  EXPECT_EQ(CodeOf(Routine("f")), "AA");
  EXPECT_EQ(Routine("f")->Priority, 2);
}

TEST_F(LoaderTest, AFileAsLargeAsACodeImageIsAccepted) {
  // 100h to FFFEh: 65,279 bytes.
  Write("big.LIB", LibraryFile({{"f", 1, 0, std::string(65279 - 7 - 7, '\x90')}}));
  ASSERT_EQ(Load("big"), "(no error)");
  EXPECT_EQ(Routine("f")->CodeSize, 65279 - 14);
}

TEST_F(LoaderTest, NotFoundAlongThePathNamesTheBareName) {
  std::filesystem::create_directory(dir.path() / "dir.LIB");  // a folder does not count
  EXPECT_EQ(Load("dir"), "cann't load library (dir)");
  EXPECT_EQ(Load("gone"), "cann't load library (gone)");
  EXPECT_TRUE(shelf.Loaded.empty());
}

TEST(LibraryPath, EachFolderOfThePathIsSearchedInTurn) {
  ScratchDir dir;
  const std::string first = (dir.path() / "first").string(), second = (dir.path() / "second").string();
  dir.Write("first/other.LIB", LibraryFile({{"o", 1, 0, "\x01"}}));
  dir.Write("second/Found.lib", LibraryFile({{"f", 1, 0, "\x02"}}));  // found without regard to case
  dir.Write("second/other.LIB", LibraryFile({{"o", 1, 0, "\x03"}}));
  const std::string path = first + ";" + second;
  // On the host's files, and on the same files held in memory.
  platform::MemoryFiles inMemory;
  inMemory.Set(first + "/other.LIB", LibraryFile({{"o", 1, 0, "\x01"}}));
  inMemory.Set(second + "/Found.lib", LibraryFile({{"f", 1, 0, "\x02"}}));
  inMemory.Set(second + "/other.LIB", LibraryFile({{"o", 1, 0, "\x03"}}));
  for (bool listed : {false, true}) {
    SymbolParts parts;
    platform::HostFiles host;
    LibraryShelf shelf{parts.heap, parts.report};
    shelf.Files = listed ? static_cast<platform::FileProvider*>(&inMemory) : &host;
    EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(shelf, parts.symbols, path, "found"); }), "(no error)") << listed;
    EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(shelf, parts.symbols, path, "other"); }), "(no error)") << listed;
    EXPECT_EQ(CodeOf(parts.symbols.Lookup("f", kPublic)), "02") << listed;
    EXPECT_EQ(CodeOf(parts.symbols.Lookup("o", kPublic)), "01") << listed;  // the first folder wins
    EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(shelf, parts.symbols, path, "gone"); }), "cann't load library (gone)")
        << listed;
  }
}

TEST_F(LoaderTest, ADamagedFileStopsWithUnknownFormat) {
  Write("bad.LIB", "lib8q" + Word(0));
  EXPECT_EQ(Load("bad"), "unknown library format");
  EXPECT_TRUE(shelf.Loaded.empty());
}

}  // namespace
}  // namespace q7::test
