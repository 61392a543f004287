#include <gtest/gtest.h>

#include <ctime>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TEST(Clock, DateTimeAndTicksAreFixedByDefault) {
  Outcome run = RunFixture("clock");
  ASSERT_EQ(run.out.size(), 20u) << run.result.FaultMessage();
  EXPECT_EQ(Word(run.out, 0), 2000);      // 2Ah: CX year
  EXPECT_EQ(Word(run.out, 2), 0x0101);    // DH month, DL day
  EXPECT_EQ(run.out[4], 6);               // AL Saturday
  EXPECT_EQ(Word(run.out, 5), 0x0C00);    // 2Ch: CH 12 hours, CL 0 minutes
  EXPECT_EQ(Word(run.out, 7), 0x0000);    // DH seconds, DL hundredths
  // 12 hours of 1193180/65536 ticks a second, from INT 1Ah and 0040:006C.
  EXPECT_EQ(Word(run.out, 9), 0x000C);
  EXPECT_EQ(Word(run.out, 11), 0x0058);
  EXPECT_EQ(Word(run.out, 13), 0x0058);
  EXPECT_EQ(Word(run.out, 15), 0x000C);
  EXPECT_EQ(Word(run.out, 17), 0x0005);   // 30h: DOS 5.0
  EXPECT_EQ(run.out[19], 2);              // 19h: drive C:
}

TEST(Clock, HostClockGivesTheHostsDate) {
  RunOptions options = FixtureOptions("clock");
  options.hostClock = true;
  Outcome run = Execute(options);
  ASSERT_EQ(run.out.size(), 20u);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(Word(run.out, 0), local.tm_year + 1900);
  EXPECT_EQ(run.out[3], local.tm_mon + 1);
}

}  // namespace
}  // namespace dosrun::test
