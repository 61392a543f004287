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

// The largest routine a library holds, made of call $+3; pop ax; add ax, 4
// and a string of B9h, 0, which decodes as the start of an instruction
// that swallows the next call: each string is found and skipped in the one
// pass that meets its call, and the check ends in about a second where
// finding one more string per pass would take minutes.
TEST(CodeHazards, StringsHiddenByTheirNeighboursAreFoundInOnePass) {
  std::vector<uint8_t> code;
  const std::vector<uint8_t> unit = Hex("E8 00 00 58 05 04 00 B9 00");
  while (code.size() + unit.size() < 0xFE00) code.insert(code.end(), unit.begin(), unit.end());
  LibraryImage image;
  image.Routine("p", 1, 0, code);
  const LibraryFile file = ParseLibrary(image.Bytes());
  ASSERT_TRUE(file.Valid());
  std::vector<Problem> found = FindCodeHazards(file, image.Bytes(), Disassembler());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "routine p runs on into the bytes at 0115h");
}

// Strings that each turn up only behind the code decoded before them: a
// string of B9h, 0 swallows the call after it, and each call loads the
// address of the string before the one in front of it; only the last call,
// loading the last string, shows at first.
TEST(CodeHazards, StringsFoundOnlyBehindAreGivenUpAfterAFewPasses) {
  std::vector<uint8_t> code;
  const std::vector<uint8_t> unit = Hex("B9 00 E8 00 00 58 05 F2 FF");
  for (int i = 0; i < 64; ++i) code.insert(code.end(), unit.begin(), unit.end());
  const std::vector<uint8_t> last = Hex("E8 00 00 58 05 F4 FF");
  code.insert(code.end(), last.begin(), last.end());
  LibraryImage image;
  image.Routine("p", 1, 0, code);
  const LibraryFile file = ParseLibrary(image.Bytes());
  ASSERT_TRUE(file.Valid());
  std::string messages;
  for (const Problem& p : FindCodeHazards(file, image.Bytes(), Disassembler())) messages += p.message + "\n";
  EXPECT_NE(messages.find("routine p hides strings among its code past telling them apart"), std::string::npos)
      << messages;
}

}  // namespace
}  // namespace q7lib::test
