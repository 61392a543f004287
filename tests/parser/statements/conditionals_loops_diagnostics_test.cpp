// The reach of LOOP, on both sides of its limit. The reports of faulty
// conditionals and loops are cases of tests/diagnostics.
#include <gtest/gtest.h>

#include "parser/statements/conditionals_loops_layout.h"

namespace q7::test {
namespace {

TEST(ControlFlowDiagnostics, LoopReachesBackAtMost127Bytes) {
  // The LOOP ends 2 bytes after the body: 125 bytes of body give -127.
  auto cycleAround = [](int bodyBytes) {
    std::string nops = "INLINE (0x90";
    for (int i = 1; i < bodyBytes; ++i) nops += ", 0x90";
    return WithGlobalsAt300("CYCLE 3 DO " + nops + ") LOOP ;");
  };
  CompileResult accepted = CompileText(cycleAround(125));
  // 50 B8 03 00 91 50, the body, then LOOP with the displacement -127.
  EXPECT_EQ(BytesAt(accepted, kMainBody + 6 + 125, 4), Bytes("E2 81 59 58"));
  CompileResult refused = CompileText(cycleAround(126));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->Message(), "loop too far");
}

}  // namespace
}  // namespace q7::test
