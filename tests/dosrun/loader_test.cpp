/*
 * Loads small .COM images into a fresh Machine, then reads memory and registers back to check the
 * state a DOS program finds at its start. BuildCommandTail is tested apart from the loader; it
 * makes the kind of text that LoadComProgram takes as its command tail.
 */
#include <gtest/gtest.h>

#include "dosrun/loader.h"
#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

constexpr uint32_t kPsp = Linear(kProgramSegment, 0);

TEST(LoadComProgram, LaysOutThePspAsDosDoes) {
  Machine m;
  // The tail has four characters, so the count at 80h is 4 and the carriage return lands at 81h +
  // 4 = 85h. The tick count 0x12345 is stored as low word 0x2345, then high word 0x0001.
  LoadComProgram(m, {0x90, 0xC3}, " A b", "T.COM", 0x12345);
  EXPECT_EQ(m.ReadWord(kPsp + 0x00), 0x20CD);  // INT 20h
  EXPECT_EQ(m.ReadWord(kPsp + 0x02), kMemoryTopSegment);
  EXPECT_EQ(m.ReadByte(kPsp + 0x80), 4);
  EXPECT_EQ(m.ReadAsciiz(kPsp + 0x81, 4), " A b");
  EXPECT_EQ(m.ReadByte(kPsp + 0x85), 0x0D);
  EXPECT_EQ(m.Read(kPsp + 0x100, 2), (std::vector<uint8_t>{0x90, 0xC3}));
  // The environment names the program after its empty variable list.
  uint32_t env = Linear(m.ReadWord(kPsp + 0x2C), 0);
  EXPECT_EQ(m.ReadWord(env), 0);
  EXPECT_EQ(m.ReadWord(env + 2), 1);
  EXPECT_EQ(m.ReadAsciiz(env + 4, 64), "C:\\T.COM");
  EXPECT_EQ(m.ReadWord(Linear(kBiosDataSegment, kTickCountOffset)), 0x2345);
  EXPECT_EQ(m.ReadWord(Linear(kBiosDataSegment, kTickCountOffset + 2)), 0x0001);
}

TEST(LoadComProgram, SetsRegistersAndStack) {
  Machine m;
  LoadComProgram(m, {0x90}, "", "T.COM", 0);
  for (Reg seg : {Reg::CS, Reg::DS, Reg::ES, Reg::SS}) EXPECT_EQ(m.Get(seg), kProgramSegment);
  EXPECT_EQ(m.Get(Reg::IP), 0x0100);
  EXPECT_EQ(m.Get(Reg::SP), 0xFFFE);
  // A near RET at the program's top level pops this zero and lands on the INT 20h at offset 0 of
  // the segment.
  EXPECT_EQ(m.ReadWord(Linear(kProgramSegment, 0xFFFE)), 0x0000);
  EXPECT_TRUE(m.Get(Reg::Flags) & kInterruptFlag);
}

TEST(LoadComProgram, PointsEveryVectorAtItsOwnIretStub) {
  Machine m;
  LoadComProgram(m, {0x90}, "", "T.COM", 0);
  // A vector takes four bytes, offset first: 21h has its offset at 84h and its segment at 86h.
  for (uint32_t vector : {0u, 0x10u, 0x21u, 0xFFu}) {
    uint16_t offset = m.ReadWord(4 * vector);
    uint16_t segment = m.ReadWord(4 * vector + 2);
    EXPECT_EQ(segment, kStubSegment);
    EXPECT_EQ(offset, vector);
    EXPECT_EQ(m.ReadByte(Linear(segment, offset)), 0xCF);
  }
}

TEST(LoadComProgram, RefusesAnImageThatLeavesNoRoomForTheStack) {
  Machine m;
  EXPECT_NO_THROW(LoadComProgram(m, std::vector<uint8_t>(kMaxComImageSize, 0x90), "", "T.COM", 0));
  EXPECT_THROW(LoadComProgram(m, std::vector<uint8_t>(kMaxComImageSize + 1, 0x90), "", "T.COM", 0),
               LoadError);
}

TEST(BuildCommandTail, PutsABlankBeforeEachArgumentUpTo126Bytes) {
  EXPECT_EQ(BuildCommandTail({}), "");
  EXPECT_EQ(BuildCommandTail({"-x", "/Y", "two words"}), " -x /Y two words");
  // The leading blank counts towards the limit: 125 + 1 = 126 still fits.
  EXPECT_EQ(BuildCommandTail({std::string(125, 'a')}).size(), 126u);
  EXPECT_THROW(BuildCommandTail({std::string(126, 'a')}), LoadError);
}

}  // namespace
}  // namespace dosrun
