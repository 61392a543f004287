#include <gtest/gtest.h>

#include "case_name.h"
#include "fixture_run.h"

namespace dosrun::test {
namespace {

struct ConsoleCase {
  const char* name;
  const char* fixture;
  std::string input;
  std::string expectedOut;
};

class ConsoleServices : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleServices, PassBytesThroughUnchanged) {
  const ConsoleCase& c = GetParam();
  Outcome run = RunFixture(c.fixture, c.input);
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.result.ExitStatus(), 0);
  EXPECT_EQ(run.out, c.expectedOut);
  EXPECT_EQ(run.err, "");
}

const std::string kAllBytes = [] {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}();

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ConsoleServices,
    testing::Values(
        // Handles 0 and 1: every byte value, CR LF and Ctrl-Z included, both ways.
        ConsoleCase{"EveryByteBothWays", "copy_input", kAllBytes + "a\r\nb\nc", kAllBytes + "a\r\nb\nc"},
        ConsoleCase{"NoInput", "copy_input", "", ""},
        // 01h, 07h, 08h and 02h; the end of input reads as 1Ah.
        ConsoleCase{"CharacterFunctions", "characters", "ab\r\n\xE9", "ab\r\n\xE9!"},
        ConsoleCase{"DollarString", "dollar", "", "Hello\r\n\xE9"},
        // 0Ah echoes what it takes, CR ends a line and the LF of a CR LF is
        // skipped; a lone LF ends a line too.
        ConsoleCase{"LinesEndedByCrLf", "line_editing", "ab\r\ncd\r\n", "ab\r[2:ab]cd\r[2:cd]"},
        ConsoleCase{"LinesEndedByLf", "line_editing", "ab\ncd\n", "ab\r[2:ab]cd\r[2:cd]"},
        ConsoleCase{"EmptyLines", "line_editing", "\r\n\r\n", "\r[0:]\r[0:]"},
        // Four characters fit; the rest rings the bell; a backspace takes one back.
        ConsoleCase{"FullBufferAndBackspace", "line_editing", "abcdef\rxy\bz\r", "abcd\a\a\r[4:abcd]xy\b \bz\r[2:xz]"},
        // The end of input ends the line.
        ConsoleCase{"LineEndedByEndOfInput", "line_editing", "ab", "ab[2:ab][0:]"},
        // 0Bh and 06h see input while there is some.
        ConsoleCase{"InputStatusWithInput", "input_status", "z", "YzN-N-"},
        ConsoleCase{"InputStatusWithoutInput", "input_status", "", "N-N-N-"},
        // INT 16h sees and takes keys, INT 10h writes them.
        ConsoleCase{"BiosKeyboardAndVideo", "bios", "k\r.", "k\r.!"}),
    CaseName());

TEST(ConsoleServices, BufferedInputFromATerminalIsNotEchoedAgain) {
  Outcome run = Execute(FixtureOptions("line_editing"), "ab\ncd\n", /*inputIsTerminal=*/true);
  EXPECT_EQ(run.out, "[2:ab][2:cd]");
}

TEST(ConsoleServices, HandleTwoIsStandardError) {
  Outcome run = RunFixture("streams");
  EXPECT_EQ(run.out, "out");
  EXPECT_EQ(run.err, "err");
}

TEST(ConsoleServices, KeyboardWithoutInputReportsNoKey) {
  EXPECT_EQ(RunFixture("bios").result.ExitStatus(), 2);
}

}  // namespace
}  // namespace dosrun::test
