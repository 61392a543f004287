#include <gtest/gtest.h>

#include <sstream>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Tracer, WritesAddressBytesDisassemblyAndRegistersBeforeEachInstruction) {
  RunOptions options = FixtureOptions("exit_4c");
  std::ostringstream trace;
  options.trace = &trace;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.ExitStatus(), 42);
  std::vector<std::string> lines = Lines(trace.str());
  ASSERT_EQ(lines.size(), 3u);  // mov, int, and the IRET of the INT 21h handler
  EXPECT_TRUE(lines[0].starts_with("0800:0100  B82A4C           mov ax, 0x4c2a ")) << lines[0];
  EXPECT_NE(lines[0].find("AX=0000 BX=0000"), std::string::npos);
  EXPECT_NE(lines[0].find("SP=FFFE DS=0800"), std::string::npos);
  EXPECT_TRUE(lines[1].starts_with("0800:0103  CD21             int 0x21 ")) << lines[1];
  EXPECT_NE(lines[1].find("AX=4C2A"), std::string::npos);
  EXPECT_TRUE(lines[2].starts_with("F000:0021  CF               iret ")) << lines[2];
  EXPECT_NE(lines[2].find("SP=FFF8"), std::string::npos);  // the interrupt's frame
}

}  // namespace
}  // namespace dosrun::test
