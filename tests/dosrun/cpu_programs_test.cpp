#include <gtest/gtest.h>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

struct ProgramCase {
  const char* name;
  const char* fixture;
  int status;
  const char* out;
  friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.fixture; }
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
                         testing::Values(ProgramCase{"AddressesWrap", "address_wrap", 0, "w"},
                                         ProgramCase{"IpWraps", "ip_wrap", 0, "x"},
                                         ProgramCase{"CodeRewritesItself", "self_modify", 0, "y"},
                                         ProgramCase{"StoresChangeAnInstructionsLength", "self_modify_length", 0, "z"},
                                         ProgramCase{"RepeatedStoreOverwritesItself", "self_overwrite", 0, "o"},
                                         ProgramCase{"LaterOpcodes", "later_opcodes", 0, "Pusha"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dosrun::test
