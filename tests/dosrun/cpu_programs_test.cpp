#include <gtest/gtest.h>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

struct ProgramCase {
  const char* fixture;
  int status;
  const char* out;
};

class CpuPrograms : public testing::TestWithParam<ProgramCase> {};

// Programs that lean on how the processor itself behaves: addressing that
// wraps as on an 8086, code that rewrites itself, the later opcodes; on
// the cached blocks and one instruction at a time.
TEST_P(CpuPrograms, RunToTheirEnd) {
  const ProgramCase& c = GetParam();
  for (EngineKind engine : {EngineKind::Own, EngineKind::Interp}) {
    RunOptions options = FixtureOptions(c.fixture);
    options.engine = engine;
    Outcome run = Execute(options);
    SCOPED_TRACE(engine == EngineKind::Own ? "own" : "interp");
    EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
    EXPECT_EQ(run.result.ExitStatus(), c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CpuPrograms,
                         testing::Values(ProgramCase{"address_wrap", 0, "w"},
                                         ProgramCase{"ip_wrap", 0, "x"},
                                         ProgramCase{"self_modify", 0, "y"},
                                         ProgramCase{"self_modify_length", 0, "z"},
                                         ProgramCase{"self_overwrite", 0, "o"},
                                         ProgramCase{"later_opcodes", 0, "Pusha"}));

}  // namespace
}  // namespace dosrun::test
