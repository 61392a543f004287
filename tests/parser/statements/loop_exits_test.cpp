// Jumps out of loops: a leave, exit or continue that crosses counted loops
// first puts back what each of them keeps (a cycle: POP CX; POP AX; a for:
// POP SI for each counter, then POP AX), innermost first, so that it lands
// with the machine as the loops' normal ends would leave it.
#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

// x and y at 0300h and 0302h, main's body from 030Ch; $3 on.
const Listing kLoopExits[] = {
    // A leave lands before the cycle's own POP CX; POP AX: nothing more.
    {"CYCLE 3 DO LEAVE LOOP", "50 B8 03 00 91 50  EB 03 90  E2 FB 59 58"},
    // A leave in a while inside a cycle leaves the while only.
    {"CYCLE 2 DO WHILE x DO LEAVE WEND LOOP",
     "50 B8 02 00 91 50  50 A1 00 03  0A C0 58 74 07 90 90  EB 03 90  EB F0  E2 EE 59 58"},
    // A leave in a for acts on the cycle around it and crosses the for.
    {"CYCLE 2 DO FOR x IN 7 DO LEAVE NEXT LOOP",
     "50 B8 02 00 91 50  50 E8 02 00 07 00  58 56 8B F0  50 AD A3 00 03 58"
     "  5E 58 EB 0B 90  81 FE 17 03 7C EF 5E 58  E2 E1 59 58"},
    // An exit with no loop around it restores nothing.
    {"EXIT", "EB 01 90"},
    // An exit out of a cycle restores the caller's CX and the value below.
    {"CYCLE 3 DO EXIT LOOP", "50 B8 03 00 91 50  59 58 EB 05 90  E2 F9 59 58"},
    // Innermost first: the cycle, the for of two counters, the outer cycle.
    // (The last POP AX of y's head and the PUSH AX of the count cancel.)
    {"CYCLE 2 DO FOR x, y IN 1 DO CYCLE 3 DO EXIT LOOP NEXT LOOP",
     "50 B8 02 00 91 50  50 E8 02 00 01 00  58 56 8B F0  50 AD A3 00 03 58  56 8B F0  50 AD A3 02 03"
     "  B8 03 00 91 50  59 58 5E 5E 58 59 58 EB 18 90  E2 F4 59 58"
     "  81 FE 17 03 7C E2 5E 81 FE 17 03 7C D2 5E 58  E2 C4 59 58"},
    // An exit in a cycle's count, before its do, crosses nothing saved.
    {"CYCLE EXIT 3 DO LOOP", "EB 0B 90  50 B8 03 00 91 50  E2 FE 59 58"},
    // A continue that abandons a for restores it before going back.
    {"WHILE x DO FOR y IN 1 DO CONTINUE NEXT WEND",
     "50 A1 00 03  0A C0 58 74 20 90 90  50 E8 02 00 01 00  58 56 8B F0  50 AD A3 02 03 58"
     "  5E 58 EB E1  81 FE 1C 03 7C F0 5E 58  EB D7"},
};

TEST(LoopExits, RestoreTheCountedLoopsTheyCross) { ExpectListings(kLoopExits); }

}  // namespace
}  // namespace q7::test
