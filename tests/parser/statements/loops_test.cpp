#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

// x and y at 0300h and 0302h; every jump is relative to the loop start L.
const Listing kLoops[] = {
    // L: x; test, resolved by wend to 74 08; y; JMP L (short).
    {"WHILE x DO y WEND", "50 A1 00 03  0A C0 58 74 08 90 90  50 A1 02 03  EB EF"},
    // L: y; x; test; JE L.
    {"REPEAT y UNTIL x LOOP", "50 A1 02 03  50 A1 00 03  0A C0 58 74 F3"},
    // The count goes to CX and the enclosing CX is saved; L: x; LOOP L;
    // POP CX; POP AX.
    {"CYCLE 3 DO x LOOP", "50 B8 03 00  91  50  50 A1 00 03  E2 FA  59  58"},
    // L: y; JMP L.
    {"DO y LOOP", "50 A1 02 03  EB FA"},
    // The inner do saves the outer count with XCHG and PUSH; the inner loop
    // restores it with POP CX before the outer LOOP counts on.
    {"CYCLE 2 DO CYCLE 3 DO x LOOP LOOP",
     "50 B8 02 00 91 50  50 B8 03 00 91 50  50 A1 00 03  E2 FA 59 58  E2 F0 59 58"},
};

TEST(Loops, GiveTheListedBytes) { ExpectListings(kLoops); }

}  // namespace
}  // namespace q7::test
