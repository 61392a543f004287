#include "dosrun/unix_line_ends.h"

#include <gtest/gtest.h>

#include "fixture_run.h"
#include "string_console.h"

namespace dosrun::test {
namespace {

struct LineEndCase {
  const char* name;
  std::vector<std::string> writes;  // to standard output, one Write each
  std::string out;                  // what the host gets, after a Flush
  friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class UnixLineEndsOfWrites : public testing::TestWithParam<LineEndCase> {};

TEST_P(UnixLineEndsOfWrites, TurnEachCrLfIntoLf) {
  const LineEndCase& c = GetParam();
  StringConsole host("");
  UnixLineEnds console(host);
  for (const std::string& text : c.writes) {
    console.Write(Stream::Out, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  console.Flush();
  EXPECT_EQ(host.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, UnixLineEndsOfWrites,
    testing::Values(LineEndCase{"Lines", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
                    LineEndCase{"CrLfAcrossWrites", {"one\r", "\ntwo\r", "", "\n"}, "one\ntwo\n"},
                    LineEndCase{"LoneCrStays", {"50%\r", "99%\r", "done"}, "50%\r99%\rdone"},
                    LineEndCase{"CrBeforeCrLf", {"a\r\r\n"}, "a\r\n"},
                    LineEndCase{"LoneLfStays", {"a\n\n"}, "a\n\n"},
                    LineEndCase{"CrAtTheEnd", {"a\r"}, "a\r"},
                    LineEndCase{"OtherBytesUnchanged", {std::string("\0\x1A\xFF\n\r", 5)},
                                std::string("\0\x1A\xFF\n\r", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

// A CR held on one stream is not taken for the LF of the other, and a read
// lets it go first, so a prompt ending in CR shows before the program waits.
TEST(UnixLineEnds, KeepsTheStreamsApartAndReleasesACrBeforeAnInputRead) {
  StringConsole host("x");
  UnixLineEnds console(host);
  const uint8_t cr[] = {0x0D}, lf[] = {0x0A};
  console.Write(Stream::Out, cr);
  console.Write(Stream::Err, lf);
  EXPECT_EQ(host.out, "");
  EXPECT_EQ(console.ReadByte(), 'x');
  EXPECT_EQ(host.out, "\r");
  EXPECT_EQ(host.err, "\n");
}

// A whole run: the program's output through the console of --lf.
TEST(UnixLineEnds, RunsAProgramWhoseLinesEndInLf) {
  StringConsole host("");
  UnixLineEnds console(host);
  RunResult result = RunProgram(FixtureOptions("long_loop"), console);
  EXPECT_EQ(result.reason, StopReason::Exited) << result.FaultMessage();
  EXPECT_EQ(host.out, std::string(256, '.') + "\n");
}

}  // namespace
}  // namespace dosrun::test
