// The start-up of a compile context.
#include "parser/context.h"

#include <gtest/gtest.h>

#include "support/test_context.h"

namespace q7 {
namespace {

TEST(StartUp, CompilerNamesTheVersionString) {
  test::TestContext tc;
  Token t;
  t.Class = tkIdent;
  t.Text = "compiler";
  tc->Constants.Expand(t);
  EXPECT_EQ(t.Text, "Q7 v.0.1.5");
  EXPECT_EQ(t.Class, tkString);
  EXPECT_EQ(t.KeywordIndex, 33);
  EXPECT_EQ(t.Number, 0);
}

}  // namespace
}  // namespace q7
