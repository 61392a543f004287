// The hazards --check finds in a routine's code: layouts that run wrong once
// a program copies the routine, and the mended layouts that pass.
#include <gtest/gtest.h>

#include "libraries/inspection/code_hazards.h"
#include "libraries/inspection/library_file.h"
#include "q7lib/library_image.h"

namespace q7lib::test {
namespace {

struct HazardCase {
  const char* name;
  friend void PrintTo(const HazardCase& c, std::ostream* os) { *os << c.name; }
  std::string code;     // of routine p, whose code starts at file offset 0Eh (10Eh)
  std::string finding;  // "OFFSET: message", or "" for none
};

class CodeHazards : public ::testing::TestWithParam<HazardCase> {};

TEST_P(CodeHazards, AreFoundWithRoutineAndOffset) {
  const HazardCase& c = GetParam();
  LibraryImage image;
  image.Routine("p", 1, 0, Hex(c.code));
  const LibraryFile file = ParseLibrary(image.Bytes());
  ASSERT_TRUE(file.Valid());
  std::string found;
  for (const Problem& p : FindCodeHazards(file, image.Bytes(), Disassembler())) {
    char at[8];
    std::snprintf(at, sizeof at, "%04zX", p.offset);
    found += std::string(found.empty() ? "" : "; ") + at + ": " + p.message;
  }
  EXPECT_EQ(found, c.finding);
}

INSTANTIATE_TEST_SUITE_P(
    Check, CodeHazards,
    ::testing::Values(
        HazardCase{"Leaf", "AA", ""},
        // A copy placed right behind the call, with nothing to stop the
        // statements before it from running into it.
        HazardCase{"CopyWithoutJump", "E8 00 00 8F 46 FE 83 ED 02 AA 83 C5 02 FF 66 FE",
                   "000E: routine p runs on into the bytes at 0111h"},
        HazardCase{"CopyBehindJump", "E8 03 00 E9 0D 00 8F 46 FE 83 ED 02 AA 83 C5 02 FF 66 FE", ""},
        HazardCase{"CallOutside", "E8 F0 FF", "000E: routine p calls 0101h, outside its code"},
        HazardCase{"AbsoluteMemory", "FF 06 07 01", "000E: routine p uses an absolute address: inc word ptr [0x107]"},
        // The command tail's length at 80h, in the program segment prefix
        // that every program has below its code.
        HazardCase{"CommandTailLength", "8A 0E 80 00", ""},
        // push ax; mov ax, 112h: the text right behind it, at its library address.
        HazardCase{"AbsoluteString", "50 B8 12 01 68 69 00", "000F: routine p loads the absolute address 0112h"},
        HazardCase{"StringBehindJump", "50 E8 00 00 58 05 07 00 E9 02 00 41 00", ""},
        HazardCase{"StringWithoutJump", "50 E8 00 00 58 05 04 00 41 00",
                   "0013: routine p runs on into the bytes at 0116h"}));

}  // namespace
}  // namespace q7lib::test
