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
// wraps as on an 8086, code that rewrites itself, the later opcodes.
TEST_P(CpuPrograms, RunToTheirEnd) {
  const ProgramCase& c = GetParam();
  Outcome run = RunFixture(c.fixture);
  EXPECT_EQ(run.result.reason, StopReason::Exited) << run.result.FaultMessage();
  EXPECT_EQ(run.result.ExitStatus(), c.status);
  EXPECT_EQ(run.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CpuPrograms,
                         testing::Values(ProgramCase{"AddressesWrap", "address_wrap", 0, "w"},
                                         ProgramCase{"IpWraps", "ip_wrap", 0, "x"},
                                         ProgramCase{"CodeRewritesItself", "self_modify", 0, "y"},
                                         ProgramCase{"LaterOpcodes", "later_opcodes", 0, "Pusha"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dosrun::test
