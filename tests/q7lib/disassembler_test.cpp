/*
 * Decodes short hand-assembled byte strings and compares the listing, then checks the entry and
 * exit bytes that FrameFor builds around a linked routine and the sentence HowLinked makes from
 * such a frame. Expected bytes and texts are written out in full, so a change of spelling in the
 * output fails here too.
 */
#include "libraries/inspection/disassembler.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "q7lib/library_image.h"
#include "q7lib/link_frame.h"

namespace q7lib {
namespace {

using test::Hex;

// Drops addresses and bytes so that a whole listing compares in one expectation.
std::vector<std::string> Texts(const std::vector<InstructionLine>& lines) {
  std::vector<std::string> texts;
  for (const InstructionLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(Disassembler, DecodesAtTheGivenAddressesWithEachInstructionsBytes) {
  const Disassembler disassembler;
  // The parameter store of a one-parameter routine, then a short jump back.
  const auto lines = disassembler.Decode(Hex("89 46 00 58 EB FA"), 0x0112);
  ASSERT_EQ(lines.size(), 3u);
  // The jump target is absolute: EB FA ends at 0118h, and FAh is -6, which gives 0112h.
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"mov word ptr [bp], ax", "pop ax", "jmp 0x112"}));
  EXPECT_EQ(lines[0].address, 0x0112);
  EXPECT_EQ(lines[1].address, 0x0115);
  EXPECT_EQ(lines[2].address, 0x0116);
  EXPECT_EQ(lines[0].bytes, Hex("89 46 00"));
  EXPECT_EQ(lines[2].bytes, Hex("EB FA"));
}

TEST(Disassembler, ShowsBytesThatDoNotDecodeOneAtATimeAndGoesOn) {
  const Disassembler disassembler;
  // FF /7 is no instruction; B8 at the end lacks its immediate.
  const auto lines = disassembler.Decode(Hex("FF FF 90 B8"), 0x0200);
  // Had the first FF taken its neighbour along, the nop behind them would be lost or shifted.
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"db 0xff", "db 0xff", "nop", "db 0xb8"}));
  EXPECT_EQ(lines.back().address, 0x0203);
  EXPECT_EQ(lines.back().bytes, Hex("B8"));
}

TEST(Disassembler, EmptyCodeGivesNoLine) { EXPECT_TRUE(Disassembler().Decode({}, 0x0100).empty()); }

struct FrameCase {
  const char* name;
  uint8_t paramBytes;
  const char* entry;
  const char* exit;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class LinkFrameBytes : public testing::TestWithParam<FrameCase> {};

TEST_P(LinkFrameBytes, AreTheDynamicSubroutineFrame) {
  const FrameCase& c = GetParam();
  const LinkFrame frame = FrameFor(c.paramBytes);
  EXPECT_EQ(frame.entry, Hex(c.entry));
  EXPECT_EQ(frame.exit, Hex(c.exit));
}

// The frame is the parameter bytes plus 2 for the return address popped into [bp-2], so 4 gives 6
// and 125 gives 7Fh. In the word forms the exit subtracts a negative number: 255 gives 257, or
// 0101h, on entry and -257, or FEFFh, on exit.
INSTANTIATE_TEST_SUITE_P(ByParameterBytes, LinkFrameBytes,
                         testing::Values(FrameCase{"NoParameters", 0, "8F 46 FE 83 ED 02", "83 C5 02 FF 66 FE"},
                                         FrameCase{"FourBytes", 4, "8F 46 FE 83 ED 06", "83 C5 06 FF 66 FE"},
                                         FrameCase{"LargestByteImmediate", 125, "8F 46 FE 83 ED 7F",
                                                   "83 C5 7F FF 66 FE"},
                                         // From 128 on the byte immediate would be negative: word forms.
                                         FrameCase{"SmallestWordImmediate", 126, "8F 46 FE 81 ED 80 00",
                                                   "81 ED 80 FF FF 66 FE"},
                                         FrameCase{"LargestFrame", 255, "8F 46 FE 81 ED 01 01",
                                                   "81 ED FF FE FF 66 FE"}),
                         q7::test::CaseName());

TEST(HowLinked, TellsWhenACallCopiesTheCodeInPlace) {
  // 18 is 6 bytes of entry, 6 of code and 6 of exit.
  EXPECT_EQ(HowLinked(FrameFor(0), 6, 0),
            "$S below 6: calls one shared copy in this frame, 18 bytes; $S 6 or more: copies the 6 bytes in "
            "place (default $S 10)");
  EXPECT_EQ(HowLinked(FrameFor(0), 0, 0), "a call adds no code at all");
  // A routine with parameters needs its frame: never copied in place.
  EXPECT_EQ(HowLinked(FrameFor(2), 6, 2), "every call calls one shared copy in this frame, 18 bytes");
  // Word forms make entry and exit 7 bytes each, hence 14 with no code between them.
  EXPECT_EQ(HowLinked(FrameFor(126), 0, 126), "every call calls one shared copy in this frame, 14 bytes");
}

}  // namespace
}  // namespace q7lib
