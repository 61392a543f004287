#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

// The for statement lands at 0200h: i at 0110h, padding up to 01F9h, then a
// subroutine whose entry code takes the 6 bytes up to 0200h. Its third
// parameter j sits at [BP+4]. (Code and i cannot both sit where a listing
// puts them, i at 0300h after the code; only the store of i differs.)
std::string ForAt200(const std::string& statement) {
  return "MODULE m\n"
         "VAR i;\n"
         "VAR pad[232];\n"
         "SUB p VAR a, b, j;\n" +
         statement +
         "\nRET\n"
         "SUB main RET\n"
         "END\n";
}

TEST(CountedLoops, TwoCountersOverARange) {
  CompileResult r = CompileText(ForAt200("FOR i, j IN 1..2 DO NEXT"));
  EXPECT_EQ(BytesAt(r, 0x200, 0x2B), Bytes("50 E8 04 00"        // CALL over the table
                                            " 01 00 02 00"       // the table, 0204h
                                            " 58"                // loop head, 0208h
                                            " 56 8B F0  50 AD A3 10 01 58"     // i, from 020Ch
                                            " 56 8B F0  50 AD 89 86 04 00 58"  // j, from 0215h
                                            " 81 FE 07 02 7C F3 5E"            // CMP SI,0207h; JL 0215h
                                            " 81 FE 07 02 7C E3 5E"            // CMP SI,0207h; JL 020Ch
                                            " 58"));
}

TEST(CountedLoops, AStringTable) {
  CompileResult r = CompileText(ForAt200("FOR i IN 'ab' DO NEXT"));
  EXPECT_EQ(BytesAt(r, 0x200, 0x19), Bytes("50 E8 03 00  61 62 00  58 56 8B F0  50 AD A3 10 01 58"
                                            "  81 FE 06 02 7C F4 5E 58"));
}

struct DataSet {
  std::string source;
  std::string table;  // CALL displacement and table words
};

const DataSet kDataSets[] = {
    {"1, 5, 7", "06 00  01 00 05 00 07 00"},
    {"1..3, 8", "08 00  01 00 02 00 03 00 08 00"},
    // An empty range adds nothing.
    {"3..1, 4", "02 00  04 00"},
    // The range ends at FFFFh without wrapping round.
    {"0xFFFE..0xFFFF", "04 00  FE FF FF FF"},
    // A named constant counts after "," and "..".
    {"1, k..k", "04 00  01 00 09 00"},
    {"'abc'", "04 00  61 62 63 00"},
    {"''", "01 00  00"},
};

TEST(CountedLoops, DataSetsBecomeTables) {
  for (const DataSet& d : kDataSets) {
    CompileResult r = CompileText(ForAt200("CONST k = 9; FOR i IN " + d.source + " DO NEXT"));
    std::string expected = Bytes("50 E8 " + d.table + " 58");
    EXPECT_EQ(BytesAt(r, 0x200, Hex(expected).size()), expected) << d.source;
  }
}

TEST(CountedLoops, StaticParameterCounterIsStoredAtItsAddress) {
  // Static area 0110h..0115h: return slot, a at 0112h, j at 0114h; the
  // entry POP [0110h] ends at 0119h.
  CompileResult r = CompileText("MODULE m\n{$V-}\nSUB p VAR a, j;\nFOR j IN 5 DO NEXT\nRET\nSUB main RET\nEND\n");
  EXPECT_EQ(BytesAt(r, 0x110, 0x1A),
            Bytes("90 90 90 90 90 90  8F 06 10 01  50 E8 02 00 05 00  58 56 8B F0  50 AD A3 14 01 58"));
}

TEST(CountedLoops, CountersHaveNoFixedLimit) {
  std::string counters = "i";
  for (int n = 1; n < 70; ++n) counters += ", i";
  CompileResult r = CompileText(ForAt200("FOR " + counters + " IN 1 DO NEXT"));
  ASSERT_TRUE(r.ok()) << r.Report();
  // Each counter closes with CMP SI, JL and POP SI; the first one last.
  std::vector<uint8_t> tail = r.At(0x200, 0x10000);
  std::size_t closes = 0;
  for (std::size_t at = 0; at + 1 < tail.size(); ++at) closes += tail[at] == 0x81 && tail[at + 1] == 0xFE;
  EXPECT_EQ(closes, 70u);
}

}  // namespace
}  // namespace q7::test
