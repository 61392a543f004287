#include <gtest/gtest.h>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

class Engines : public testing::TestWithParam<const char*> {};

// The plain interpreter and the reference engine run the same programs to
// the same end as the cached blocks: output, status and the place of a
// fault; the interpreter also in the count of instructions. Each run has a
// folder of its own.
TEST_P(Engines, AgreeOnWhatAProgramDoes) {
  ScratchFolder ownFolder;
  RunOptions own = FixtureOptions(GetParam());
  own.folder = ownFolder.path();
  Outcome a = Execute(own, "ab\r\n");
  for (EngineKind engine : {EngineKind::Interp, EngineKind::Unicorn}) {
    ScratchFolder otherFolder;
    RunOptions other = own;
    other.engine = engine;
    other.folder = otherFolder.path();
    Outcome b = Execute(other, "ab\r\n");
    SCOPED_TRACE(engine == EngineKind::Interp ? "interp" : "unicorn");
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.result.ExitStatus(), b.result.ExitStatus());
    EXPECT_EQ(a.result.FaultMessage(), b.result.FaultMessage());
    if (engine == EngineKind::Interp) {
      EXPECT_EQ(a.result.instructions, b.result.instructions);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Engines,
                         testing::Values("bios", "characters", "divide_error",
                                         "exception_handlers", "exit_4c", "exit_return", "halt",
                                         "halt_with_prefix", "invalid_opcode", "later_opcodes",
                                         "line_editing", "read_into_code", "self_modify",
                                         "self_modify_length", "self_overwrite", "stub_fall_through",
                                         "streams", "system_call", "unsupported_function",
                                         "vectors"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace dosrun::test
