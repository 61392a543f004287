// Loading .LIB files: the chain of name records becomes library routines,
// a name is loaded once, later definitions hide earlier ones, the library
// path is searched, and damaged files stop with one report.
#include "libraries/library_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/read_config.h"
#include "libraries/library_file.h"
#include "statements/program_bytes.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

using namespace std::string_literals;

std::string CodeOf(const Symbol* routine) {
  if (!routine || !routine->CodeBytes) return "(no code)";
  return HexOf(std::vector<uint8_t>(routine->CodeBytes, routine->CodeBytes + routine->Address));
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

uint16_t WordIn(const std::vector<uint8_t>& file, std::size_t offset) {
  return static_cast<uint16_t>(file.at(offset) | (file.at(offset + 1) << 8));
}

std::size_t SymbolCount(const Context& ctx) {
  std::size_t count = 0;
  for (const auto& bucket : ctx.Symbols->Buckets) {
    for (const Symbol* s = bucket.get(); s; s = s->Chain.get()) ++count;
  }
  return count;
}

// A context whose library path is one scratch folder.
class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() { tc->LibraryPath = dir.path().string(); }

  void Write(const std::string& file, const std::string& bytes) { dir.Write(file, bytes); }
  std::string Load(const std::string& name) {
    return CompileErrorOf([&] { LoadLibrary(*tc, name); });
  }
  Symbol* Routine(const std::string& name) { return tc->Symbols->Lookup(name); }

  ScratchDir dir;
  TestContext tc;
};

TEST_F(LoaderTest, LibraryWrittenByTheCompilerIsReadBackRoutineByRoutine) {
  // a, then two bytes of storage, then b: a's code runs up to b's record,
  // its last statement jumping over the storage to the end of its range.
  CompileResult lib = CompileText("LIBRARY l\nSUB a* INLINE (0xAA) RET\nVAR v;\n"
                                  "SUB b* [4] VAR x*, y[1]; INLINE (0xBB, 0xBC) RET\nEND\n",
                                  "l.q7");
  ASSERT_TRUE(lib.ok()) << lib.Report();
  const std::vector<uint8_t>& file = lib.image;
  const uint16_t recordA = 7, recordB = 0x14;
  EXPECT_EQ(WordIn(file, 5), recordB);  // the chain head
  EXPECT_EQ(WordIn(file, recordB), recordA);
  EXPECT_EQ(WordIn(file, recordA), 0);

  Write("l.LIB", AsText(file));
  ASSERT_EQ(Load("l"), "(no error)");
  Symbol* a = Routine("a");
  Symbol* b = Routine("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(CodeOf(a), "AA E9 02 00 00 00");
  EXPECT_EQ(CodeOf(b), "89 46 00 58 BB BC");  // to the end of the file
  EXPECT_EQ(b->Value, 4);
  EXPECT_EQ(b->ParamSize, 3);
  EXPECT_EQ(a->ParamSize, 0);
}

TEST_F(LoaderTest, LibraryWithoutSubroutinesDefinesNothing) {
  CompileResult lib = CompileText("LIBRARY l\nEND\n", "l.q7");
  ASSERT_TRUE(lib.ok()) << lib.Report();
  EXPECT_EQ(HexOf(lib.image), "6C 69 62 37 71 00 00");
  Write("l.LIB", AsText(lib.image));
  const std::size_t before = SymbolCount(*tc);
  ASSERT_EQ(Load("l"), "(no error)");
  EXPECT_EQ(SymbolCount(*tc), before);
  ASSERT_EQ(tc->LoadedLibraries.size(), 1u);
  EXPECT_EQ(tc->LoadedLibraries[0]->Ident, "l");
}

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
    EXPECT_EQ(s->Kind, 28) << c.name;
    EXPECT_EQ(s->Visibility, 2) << c.name;
    EXPECT_EQ(s->HasCode, 1) << c.name;
    EXPECT_EQ(s->Value, c.priority) << c.name;
    EXPECT_EQ(s->ParamSize, c.paramBytes) << c.name;
    EXPECT_EQ(CodeOf(s), c.code) << c.name;
  }
}

TEST_F(LoaderTest, TheSameNameIsLoadedOnceWhateverBecomesOfTheFile) {
  Write("once.LIB", LibraryFile({{"f", 1, 0, "\xAA"}}));
  ASSERT_EQ(Load("once"), "(no error)");
  Symbol* f = Routine("f");
  const std::size_t count = SymbolCount(*tc);

  std::filesystem::remove(dir.path() / "once.LIB");
  EXPECT_EQ(Load("once"), "(no error)");
  Write("once.LIB", LibraryFile({{"f", 1, 0, "\xBB"}, {"g", 1, 0, "\xCC"}}));
  EXPECT_EQ(Load("once"), "(no error)");

  EXPECT_EQ(Routine("f"), f);
  EXPECT_EQ(CodeOf(f), "AA");
  EXPECT_EQ(Routine("g"), nullptr);
  EXPECT_EQ(SymbolCount(*tc), count);
  EXPECT_EQ(tc->LoadedLibraries.size(), 1u);
  // Names are compared exactly: another spelling is another library.
  EXPECT_EQ(Load("ONCE"), "(no error)");
  EXPECT_EQ(tc->LoadedLibraries.size(), 2u);
  EXPECT_EQ(CodeOf(Routine("g")), "CC");
}

TEST_F(LoaderTest, ARoutineOfALaterLibraryHidesOneOfTheSameName) {
  Write("first.LIB", LibraryFile({{"f", 1, 0, "\xAA"}, {"g", 1, 0, "\xCC"}}));
  Write("second.LIB", LibraryFile({{"f", 3, 0, "\xBB"}}));
  ASSERT_EQ(Load("first"), "(no error)");
  ASSERT_EQ(Load("second"), "(no error)");
  EXPECT_EQ(CodeOf(Routine("f")), "BB");
  EXPECT_EQ(Routine("f")->Value, 3);
  EXPECT_EQ(CodeOf(Routine("g")), "CC");
}

TEST_F(LoaderTest, WithinOneFileTheFirstOfTwoRecordsOfOneNameWins) {
  Write("twice.LIB", LibraryFile({{"f", 2, 0, "\xAA"}, {"f", 3, 0, "\xBB\xBB"}}));
  ASSERT_EQ(Load("twice"), "(no error)");
  EXPECT_EQ(CodeOf(Routine("f")), "AA");
  EXPECT_EQ(Routine("f")->Value, 2);
}

TEST_F(LoaderTest, AFileAsLargeAsACodeImageIsAccepted) {
  // 100h to FFFEh: 65,279 bytes.
  Write("big.LIB", LibraryFile({{"f", 1, 0, std::string(65279 - 7 - 7, '\x90')}}));
  ASSERT_EQ(Load("big"), "(no error)");
  EXPECT_EQ(Routine("f")->Address, 65279 - 14);
}

TEST_F(LoaderTest, NotFoundAlongThePathNamesTheBareName) {
  std::filesystem::create_directory(dir.path() / "dir.LIB");  // a folder does not count
  EXPECT_EQ(Load("dir"), "cann't load library (dir)");
  EXPECT_EQ(Load("gone"), "cann't load library (gone)");
  EXPECT_TRUE(tc->LoadedLibraries.empty());
}

TEST(LibraryPath, TheLibraryKeyOfTheConfigurationNamesTheFoldersSearched) {
  ScratchDir dir;
  const std::string first = (dir.path() / "first").string(), second = (dir.path() / "second").string();
  dir.Write("first/other.LIB", LibraryFile({{"o", 1, 0, "\x01"}}));
  dir.Write("second/Found.lib", LibraryFile({{"f", 1, 0, "\x02"}}));  // found without regard to case
  dir.Write("second/other.LIB", LibraryFile({{"o", 1, 0, "\x03"}}));
  dir.Write("q7x86.cfg", "library\r\n" + first + ";" + second + "\r\n");

  TestContext tc;
  ReadConfig(*tc, (dir.path() / "q7x86.cfg").string());
  EXPECT_EQ(tc->LibraryPath, first + ";" + second);
  EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(*tc, "found"); }), "(no error)");
  EXPECT_EQ(CompileErrorOf([&] { LoadLibrary(*tc, "other"); }), "(no error)");
  EXPECT_EQ(CodeOf(tc->Symbols->Lookup("f")), "02");
  EXPECT_EQ(CodeOf(tc->Symbols->Lookup("o")), "01");  // the first folder wins
}

// A damaged file, used from a module, and the report it gives.
struct DamagedCase {
  const char* name;
  friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
  std::string file;
};

class DamagedLibrary : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLibrary, StopsWithUnknownFormat) {
  CompileResult r = CompileText("MODULE m\nUSE bad; END\n", "prog.q7", {{"bad.LIB", GetParam().file}});
  EXPECT_EQ(r.Report(), ErrorAt(2, 9, "unknown library format"));
}

// A record at offset 7 holding the name "ab" without its 0 byte.
const std::string NamelessRecord = Word(0) + "\x1B\x01\x00" "ab"s;

INSTANTIATE_TEST_SUITE_P(
    Libraries, DamagedLibrary,
    ::testing::Values(
        DamagedCase{"EmptyFile", ""}, DamagedCase{"ShorterThanTheMagic", "lib7"},
        DamagedCase{"MagicAlone", "lib7q"}, DamagedCase{"HalfAChainHead", WithMagic("\x00"s)},
        DamagedCase{"MagicInOtherCase", "LIB7Q" + Word(0)},
        DamagedCase{"OtherMagic", "lib8q" + Word(0)},
        DamagedCase{"ChainHeadInsideTheHeader", WithMagic(Word(3) + "\x00\x00\x1B\x01\x00" "f\x00"s)},
        DamagedCase{"ChainHeadBeyondTheEnd", WithMagic(Word(0x40) + "\x00\x00\x1B\x01\x00" "f\x00"s)},
        DamagedCase{"RecordCutShort", WithMagic(Word(7) + Word(0) + "\x1B\x01")},
        DamagedCase{"NameWithoutItsZero", WithMagic(Word(7) + NamelessRecord)},
        // the second record at offset 14 ends the first one's name
        DamagedCase{"NameRunsIntoTheNextRecord",
                    WithMagic(Word(14) + NamelessRecord + Word(7) + "\x1B\x01\x00" "c\x00"s)},
        DamagedCase{"LinkToItself", WithMagic(Word(7) + Word(7) + "\x1B\x01\x00" "f\x00"s)},
        DamagedCase{"LinkToALaterRecord", WithMagic(Word(7) + Word(14) + "\x1B\x01\x00" "f\x00"s +
                                                    Word(0) + "\x1B\x01\x00" "g\x00"s)},
        DamagedCase{"LinkIntoTheHeader", WithMagic(Word(7) + Word(3) + "\x1B\x01\x00" "f\x00"s)},
        DamagedCase{"LargerThanACodeImage", WithMagic(Word(0) + std::string(65280 - 7, '\x90'))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace q7::test
