// String literals are placed behind the subroutine that uses them.
#include <gtest/gtest.h>

#include "parser/expressions/string_pool.h"
#include "parser/statements/program_bytes.h"
#include "support/test_context.h"

namespace q7::test {
namespace {

TEST(StringPool, PlacesTheNewestLiteralFirstBehindTheExitCode) {
  CompileResult r = CompileText(Module("SUB main\n  'ab' 'c';\nRET"));
  // 'c' at 124h, 'ab' at 126h; each load holds its own copy's address.
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 50 B8 26 01 50 B8 24 01 83 ED FE FF 66 FE 63 00 61 62 00"));
}

TEST(StringPool, ALiteralUsedTwiceIsStoredTwice) {
  CompileResult r = CompileText(Module("SUB main\n  'x' 'x';\nRET"));
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 50 B8 26 01 50 B8 24 01 83 ED FE FF 66 FE 78 00 78 00"));
}

TEST(StringPool, EachSubroutineTakesItsOwnLiterals) {
  CompileResult r = CompileText(Module("SUB p\n  'p';\nRET\nSUB main\n  '';\nRET"));
  // p's text at 120h right behind p; main (122h) has the empty text at 132h.
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 50 B8 20 01 83 ED FE FF 66 FE 70 00 "
                                      "8F 46 FE 83 ED 02 50 B8 32 01 83 ED FE FF 66 FE 00"));
}

TEST(StringPool, FlushPatchesEachPlaceholderAndEmptiesThePool) {
  TestContext t;
  CodeBuffer& code = *t->Code;
  code.EmitWord(0xFFFF);
  AddStringFixup(*t, code.Here(), "one");
  code.EmitWord(0xFFFF);
  AddStringFixup(*t, code.Here(), "two");
  FlushStrings(*t);
  EXPECT_EQ(HexOf(code.Image()), Bytes("08 01 04 01 74 77 6F 00 6F 6E 65 00"));
  EXPECT_TRUE(t->PendingStrings.empty());
  FlushStrings(*t);
  EXPECT_EQ(code.Here(), 0x10C);
}

}  // namespace
}  // namespace q7::test
