/*
 * Runs small fixture programs to their end and checks the exit status for several ways of ending,
 * and the command tail that a program writes back from its arguments.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "fixture_run.h"

namespace dosrun::test {
namespace {

struct ExitCase {
  const char* name;
  const char* fixture;
  int status;
};

class ProgramEnd : public testing::TestWithParam<ExitCase> {};

TEST_P(ProgramEnd, GivesTheReturnCodeAsExitStatus) {
  Outcome run = RunFixture(GetParam().fixture);
  // Checked apart from the status because 243 is also what a divide error gives; the reason tells
  // the two ends apart.
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.result.ExitStatus(), GetParam().status);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProgramEnd,
                         testing::Values(ExitCase{"Function4Ch", "exit_4c", 42},  // AL of 4Ch
                                         ExitCase{"Int20h", "exit_int20", 0},
                                         ExitCase{"ReturnToPsp", "exit_return", 0},
                                         ExitCase{"Function00h", "exit_function0", 0},
                                         // a program's own code may equal a fault's status
                                         ExitCase{"CodeOfAFaultStatus", "returns_243", 243}),
                         CaseName());

TEST(CommandTail, ReachesThePspWithItsLengthAndCr) {
  RunOptions options = FixtureOptions("tail");
  options.arguments = {"-x", "/Y", "two words"};
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.ExitStatus(), 0);
  // A space comes before each argument, the first included, and no quotes are added around "two
  // words", so the three arguments make 16 characters.
  EXPECT_EQ(run.out, " -x /Y two words");
}

TEST(CommandTail, IsEmptyWithoutArguments) {
  Outcome run = RunFixture("tail");
  EXPECT_EQ(run.result.ExitStatus(), 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace dosrun::test
