#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

// x, y and z at 0300h, 0302h, 0304h. Jumps are relative, so the bytes are
// those of the listing wherever the code starts.
const Listing kConditionals[] = {
    // The test jump is shortened by else to 74 09, the else-jump by fi to EB 05.
    {"IF x THEN y ELSE z FI",
     "50 A1 00 03  0A C0 58 74 09 90 90  50 A1 02 03  EB 05 90  50 A1 04 03"},
    // The 8086 forms stay near: JNE over JMP, and a near JMP over the else-branch.
    {"{$3-} IF x THEN y ELSE z FI",
     "50 A1 00 03  0A C0 58 75 03 E9 07 00  50 A1 02 03  E9 04 00  50 A1 04 03"},
    // No branch: the test jump lands on the next address, over the two NOPs.
    {"IF x THEN FI", "50 A1 00 03  0A C0 58 74 02 90 90"},
};

TEST(Conditionals, GiveTheListedBytes) { ExpectListings(kConditionals); }

TEST(Conditionals, OfPushesTheSelectorAndCaseStaysOpen) {
  // end stops the file with the case frame still open; the image shows x
  // loaded and pushed again, and nothing else.
  CompileResult r = CompileText("MODULE m\nVAR pad[496];\nVAR x, y, z;\nSUB main\nCASE x OF\nEND\n");
  EXPECT_EQ(TailFrom(r, kMainBody), Bytes("50 A1 00 03 50"));
}

}  // namespace
}  // namespace q7::test
