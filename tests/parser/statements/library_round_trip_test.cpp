// Libraries as the compiler writes them and the configuration names them,
// read back by the loader; damaged files used from a module.
#include "libraries/library_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "libraries/library_file.h"
#include "parser/statements/program_bytes.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

using namespace std::string_literals;

std::string CodeOf(const Symbol* routine) {
  if (!routine || !routine->CodeBytes) return "(no code)";
  return HexOf(std::vector<uint8_t>(routine->CodeBytes, routine->CodeBytes + routine->CodeSize));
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
class RoundTripTest : public ::testing::Test {
 protected:
  RoundTripTest() { tc->LibraryPath = dir.path().string(); }

  void Write(const std::string& file, const std::string& bytes) { dir.Write(file, bytes); }
  std::string Load(const std::string& name) {
    return CompileErrorOf([&] { LoadLibrary(tc->Libraries, *tc->Symbols, tc->LibraryPath, name); });
  }
  Symbol* Routine(const std::string& name) { return tc->Symbols->Lookup(name, kPublic); }

  ScratchDir dir;
  TestContext tc;
};

TEST_F(RoundTripTest, LibraryWrittenByTheCompilerIsReadBackRoutineByRoutine) {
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
  EXPECT_EQ(b->Priority, 4);
  EXPECT_EQ(b->ParamSize, 3);
  EXPECT_EQ(a->ParamSize, 0);
}

TEST_F(RoundTripTest, LibraryWithoutSubroutinesDefinesNothing) {
  CompileResult lib = CompileText("LIBRARY l\nEND\n", "l.q7");
  ASSERT_TRUE(lib.ok()) << lib.Report();
  EXPECT_EQ(HexOf(lib.image), "6C 69 62 37 71 00 00");
  Write("l.LIB", AsText(lib.image));
  const std::size_t before = SymbolCount(*tc);
  ASSERT_EQ(Load("l"), "(no error)");
  EXPECT_EQ(SymbolCount(*tc), before);
  ASSERT_EQ(tc->Libraries.Loaded.size(), 1u);
  EXPECT_EQ(tc->Libraries.Loaded[0]->Ident, "l");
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
