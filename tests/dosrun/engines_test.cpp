#include <gtest/gtest.h>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

class Engines : public testing::TestWithParam<const char*> {};

// The reference engine runs the same programs to the same end: output,
// status and the place of a fault. Each run has a folder of its own.
TEST_P(Engines, AgreeOnWhatAProgramDoes) {
  ScratchFolder ownFolder, unicornFolder;
  RunOptions own = FixtureOptions(GetParam());
  own.folder = ownFolder.path();
  RunOptions unicorn = own;
  unicorn.engine = EngineKind::Unicorn;
  unicorn.folder = unicornFolder.path();
  Outcome a = Execute(own, "ab\r\n");
  Outcome b = Execute(unicorn, "ab\r\n");
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.result.ExitStatus(), b.result.ExitStatus());
  EXPECT_EQ(a.result.FaultMessage(), b.result.FaultMessage());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Engines,
                         testing::Values("bios", "characters", "divide_error",
                                         "exception_handlers", "exit_4c", "exit_return", "halt",
                                         "halt_with_prefix", "invalid_opcode", "later_opcodes",
                                         "line_editing", "read_into_code", "stub_fall_through",
                                         "streams", "system_call", "unsupported_function",
                                         "vectors"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace dosrun::test
