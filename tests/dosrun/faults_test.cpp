#include <gtest/gtest.h>

#include <sstream>

#include "case_name.h"
#include "fixture_run.h"

namespace dosrun::test {
namespace {

struct FaultCase {
  const char* name;
  const char* fixture;
  StopReason reason;
  int status;
  const char* message;
};

class Faults : public testing::TestWithParam<FaultCase> {};

// Each fault program writes "x" first, then faults.
TEST_P(Faults, StopTheRunWithTheirOwnStatusAndPlace) {
  const FaultCase& c = GetParam();
  RunOptions options = FixtureOptions(c.fixture);
  options.instructionLimit = 1'000'000;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.reason, c.reason);
  EXPECT_EQ(run.result.ExitStatus(), c.status);
  EXPECT_EQ(run.result.FaultMessage(), c.message);
  EXPECT_EQ(run.out, "x");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Faults,
    testing::Values(
        FaultCase{"UnsupportedInterrupt", "unsupported_interrupt", StopReason::NotProvided, 241,
                  "dosrun: INT 13h is not provided at 0800:0106"},
        FaultCase{"UnsupportedFunction", "unsupported_function", StopReason::NotProvided, 241,
                  "dosrun: INT 21h function 5Bh is not provided at 0800:0108"},
        FaultCase{"UnsupportedSubfunction", "unsupported_subfunction", StopReason::NotProvided,
                  241,
                  "dosrun: INT 21h function 44h subfunction 01h is not provided at 0800:0109"},
        FaultCase{"InvalidOpcode", "invalid_opcode", StopReason::InvalidOpcode, 242,
                  "dosrun: invalid opcode at 0800:0106"},
        FaultCase{"SystemCall", "system_call", StopReason::InvalidOpcode, 242,
                  "dosrun: invalid opcode at 0800:0106"},
        FaultCase{"DivideError", "divide_error", StopReason::DivideError, 243,
                  "dosrun: divide error at 0800:010B"},
        FaultCase{"Halt", "halt", StopReason::Halted, 244, "dosrun: hlt executed at 0800:0106"},
        FaultCase{"HaltWithRepPrefix", "halt_with_prefix", StopReason::Halted, 244,
                  "dosrun: hlt executed at 0800:0106"},
        FaultCase{"EndlessLoop", "endless_loop", StopReason::InstructionLimit, 245,
                  "dosrun: instruction limit of 1000000 reached at 0800:0106"},
        // After a far jump or return the place is in the new code segment.
        FaultCase{"HaltAfterFarJump", "far_halt", StopReason::Halted, 244,
                  "dosrun: hlt executed at 0900:0000"},
        FaultCase{"InvalidOpcodeAfterFarReturn", "far_invalid_opcode", StopReason::InvalidOpcode,
                  242, "dosrun: invalid opcode at 0810:000D"}),
    CaseName());

TEST(Faults, StatusesAreDistinctAndApartFromTheRunnerError) {
  std::set<int> statuses{kStatusRunnerError};
  for (StopReason reason :
       {StopReason::NotProvided, StopReason::InvalidOpcode, StopReason::DivideError,
        StopReason::Halted, StopReason::InstructionLimit, StopReason::MachineError,
        StopReason::TimeLimit, StopReason::OutputLimit, StopReason::FileLimit, StopReason::StackOverflow}) {
    EXPECT_TRUE(statuses.insert(ExitStatusFor(reason)).second);
  }
}

TEST(InstructionLimit, CountsExactlyTheInstructionsRun) {
  RunOptions options = FixtureOptions("endless_loop");
  options.instructionLimit = 50;
  std::ostringstream trace;
  options.trace = &trace;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.FaultMessage(), "dosrun: instruction limit of 50 reached at 0800:0106");
  std::string lines = trace.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 50);
}

// Each pass of a repeated string instruction counts, traced or not, and
// the limit can fall between passes: the copy of 65,535 bytes stops at
// its REP after 1,000 instructions.
TEST(InstructionLimit, CountsEachPassOfARepeatedInstruction) {
  for (bool traced : {false, true}) {
    RunOptions options = FixtureOptions("rep_loop");
    options.instructionLimit = 1000;
    std::ostringstream trace;
    if (traced) options.trace = &trace;
    Outcome run = Execute(options);
    EXPECT_EQ(run.result.FaultMessage(), "dosrun: instruction limit of 1000 reached at 0800:010E");
    EXPECT_EQ(run.result.instructions, 1000u);
    if (traced) {
      std::string lines = trace.str();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1000);
    }
  }
}

TEST(InstructionLimit, DefaultLetsALongLoopWithOutputFinish) {
  // 65,536 passes of a few instructions, with a character every 256.
  Outcome run = RunFixture("long_loop");
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.out, std::string(256, '.') + "\r\n");
}

TEST(InterruptVectors, ProgramHandlersRunAndCanChainToTheDefaults) {
  // The INT 0 handler writes "D"; the INT 21h hook counted three calls.
  Outcome run = RunFixture("vectors");
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.out, "D3");
}

// Each way down through the stack into the program's own image stops at
// the instruction that wrote there; without the guard the run goes on
// into what it overwrote.
TEST(StackOverflow, StopsAWriteIntoTheProgramsImage) {
  for (auto [way, place] : {std::pair{"push", "0800:0116"}, {"call", "0800:0119"}, {"frame", "0800:010E"}}) {
    for (bool traced : {false, true}) {
      RunOptions options = FixtureOptions("stack_into_image");
      options.arguments = {way};
      options.instructionLimit = 1'000'000;
      std::ostringstream trace;
      if (traced) options.trace = &trace;
      Outcome run = Execute(options);
      EXPECT_EQ(run.result.ExitStatus(), 250) << way;
      EXPECT_EQ(run.result.FaultMessage(),
                std::string("dosrun: stack overflow into the program's code and data at ") + place)
          << way;
    }
  }
  RunOptions unguarded = FixtureOptions("stack_into_image");
  unguarded.arguments = {"push"};
  unguarded.instructionLimit = 1'000'000;
  unguarded.stackGuard = false;
  EXPECT_NE(Execute(unguarded).result.reason, StopReason::StackOverflow);
}

// NOPs that fall through into the stubs reach them as a jump does, traced
// or not: the divide-error stub stops the run.
TEST(InterruptVectors, StubsActTheSameHoweverReached) {
  for (bool traced : {false, true}) {
    RunOptions options = FixtureOptions("stub_fall_through");
    std::ostringstream trace;
    if (traced) options.trace = &trace;
    Outcome run = Execute(options);
    EXPECT_EQ(run.result.reason, StopReason::DivideError) << traced << run.result.FaultMessage();
  }
}

}  // namespace
}  // namespace dosrun::test
