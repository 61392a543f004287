#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "case_name.h"
#include "fixture_run.h"
#include "string_console.h"

namespace dosrun::test {
namespace {
namespace fs = std::filesystem;

// A runaway program meets the limit set for it, with its own status, and
// has written no more than the limit allows.
struct LimitCase {
  const char* name;
  const char* fixture;
  void (*set)(RunOptions&);
  StopReason reason;
  int status;
  const char* message;
  size_t maxOut;        // bytes on standard output at most
  const char* file;     // the file the program writes, if any
  uint64_t maxFileSize;
};

class Limits : public testing::TestWithParam<LimitCase> {};

TEST_P(Limits, StopTheRunWithTheirOwnStatus) {
  const LimitCase& c = GetParam();
  ScratchFolder folder;
  RunOptions options = FixtureOptions(c.fixture);
  options.folder = folder.path();
  c.set(options);
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.reason, c.reason) << run.result.FaultMessage();
  EXPECT_EQ(run.result.ExitStatus(), c.status);
  EXPECT_EQ(run.result.FaultMessage(), c.message);
  EXPECT_LE(run.out.size(), c.maxOut);
  if (c.file != nullptr) {
    EXPECT_LE(fs::file_size(folder.path() / c.file), c.maxFileSize);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Limits,
    testing::Values(
        LimitCase{"WallClockTime", "endless_loop",
                  [](RunOptions& o) {
                    o.instructionLimit = UINT64_MAX;
                    o.timeLimitSeconds = 0.2;
                  },
                  StopReason::TimeLimit, 247, "dosrun: time limit of 0.2 s reached at 0800:0106",
                  1, nullptr, 0},
        // The second write of 65,535 bytes would pass the limit and is not made.
        LimitCase{"StandardOutput", "output_flood", [](RunOptions& o) { o.outputLimit = 100'000; },
                  StopReason::OutputLimit, 248,
                  "dosrun: output limit of 100000 bytes reached at 0800:010A", 65'535, nullptr, 0},
        LimitCase{"BytesWrittenToFiles", "file_flood",
                  [](RunOptions& o) { o.fileLimit = 100'000; }, StopReason::FileLimit, 249,
                  "dosrun: file limit of 100000 bytes reached at 0800:0112", 0, "FLOOD.DAT",
                  65'535},
        // One byte at 1 GiB would make a file larger than the default allows.
        LimitCase{"FileSizeByDefault", "far_write", [](RunOptions&) {}, StopReason::FileLimit, 249,
                  "dosrun: file limit of 1073741824 bytes reached at 0800:011D", 0, "FAR.DAT", 0}),
    CaseName());

// Whatever a program runs or waits for, the time limit stops it, on either
// engine.
struct TimeCase {
  const char* name;
  const char* fixture;
  EngineKind engine;
};

class TimeLimit : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeLimit, StopsEveryKindOfRunaway) {
  const TimeCase& c = GetParam();
  RunOptions options = FixtureOptions(c.fixture);
  options.engine = c.engine;
  options.instructionLimit = UINT64_MAX;
  options.timeLimitSeconds = 0.2;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.reason, StopReason::TimeLimit) << run.result.FaultMessage();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TimeLimit,
    testing::Values(TimeCase{"RepeatedCopy", "rep_loop", EngineKind::Own},
                    TimeCase{"RepeatedCopyOnUnicorn", "rep_loop", EngineKind::Unicorn},
                    TimeCase{"ServiceCalls", "service_loop", EngineKind::Own},
                    TimeCase{"ServiceCallsOnUnicorn", "service_loop", EngineKind::Unicorn},
                    TimeCase{"CodeStoringIntoItself", "self_modify_forever", EngineKind::Own},
                    TimeCase{"CodeStoringIntoItselfOnUnicorn", "self_modify_forever",
                             EngineKind::Unicorn}),
    CaseName());

// The passes of the copies count, so the clock is read in the middle of a
// copy, where the run stops; were a REP counted once, the first look at the
// clock would come seconds later, between copies.
TEST(TimeLimit, CountsThePassesOfRepeatedInstructions) {
  RunOptions options = FixtureOptions("rep_loop");
  options.instructionLimit = UINT64_MAX;
  options.timeLimitSeconds = 0.2;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.FaultMessage(), "dosrun: time limit of 0.2 s reached at 0800:010E");
}

// Code that stores into itself is slow for Unicorn to translate: its runs
// end by the clock, long before their budget, so the count at the stop is
// no whole number of the runner's slices of 65,536 instructions.
TEST(TimeLimit, EndsUnicornRunsByTheClock) {
  RunOptions options = FixtureOptions("self_modify_forever");
  options.engine = EngineKind::Unicorn;
  options.instructionLimit = UINT64_MAX;
  options.timeLimitSeconds = 0.2;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.reason, StopReason::TimeLimit);
  EXPECT_NE(run.result.instructions % 65536, 0u) << run.result.instructions;
}

// Input that never ends and never waits, as /dev/zero gives.
class EndlessZeros : public StringConsole {
 public:
  EndlessZeros() : StringConsole("") {}
  std::optional<uint8_t> ReadByte() override { return 0; }
  std::optional<uint8_t> PeekByte() override { return 0; }
  bool InputReady() override { return true; }
};

TEST(TimeLimit, EndsALineThatNeverComes) {
  RunOptions options = FixtureOptions("line_input");
  options.timeLimitSeconds = 0.2;
  EndlessZeros console;
  RunResult result = RunProgram(options, console);
  EXPECT_EQ(result.reason, StopReason::TimeLimit) << result.FaultMessage();
}

TEST(Limits, ZeroMeansNone) {
  ScratchFolder folder;
  RunOptions options = FixtureOptions("far_write");
  options.folder = folder.path();
  options.fileLimit = 0;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(fs::file_size(folder.path() / "FAR.DAT"), (uint64_t{1} << 30) + 1);
}

// Input that takes its time to arrive, typed or through a pipe.
class SlowConsole : public StringConsole {
 public:
  using StringConsole::StringConsole;
  std::optional<uint8_t> ReadByte() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    return StringConsole::ReadByte();
  }
};

TEST(Limits, TimeWaitingForAPersonAtATerminalDoesNotCount) {
  // The wait alone passes the limit; the work after it, even in a
  // sanitizer build, does not.
  RunOptions options = FixtureOptions("read_then_loop");
  options.timeLimitSeconds = 2.5;
  for (bool terminal : {true, false}) {
    SlowConsole console("k", terminal);
    RunResult result = RunProgram(options, console);
    if (terminal) {
      EXPECT_EQ(result.reason, StopReason::Exited) << result.FaultMessage();
      EXPECT_EQ(console.out, "k");
    } else {
      EXPECT_EQ(result.reason, StopReason::TimeLimit) << result.FaultMessage();
    }
  }
}

}  // namespace
}  // namespace dosrun::test
