#include <gtest/gtest.h>

#include "scanner/keywords.h"
#include "support/test_support.h"

namespace q7 {
namespace {

TEST(KeywordHash, MatchesTheWorkedValues) {
  EXPECT_EQ(KeywordHash("sub"), 48);
  EXPECT_EQ(KeywordHash("SUB"), 173);
  EXPECT_EQ(KeywordHash("recur"), 0);
}

TEST(LookupKeyword, FollowsTheActiveTable) {
  test::TestContext t;
  EXPECT_EQ(LookupKeyword(*t, "WHILE"), kwWhile);
  EXPECT_EQ(LookupKeyword(*t, "while"), 0);
  t->options.U = false;
  EXPECT_EQ(LookupKeyword(*t, "while"), kwWhile);
  EXPECT_EQ(LookupKeyword(*t, "recur"), kwRecur);
  EXPECT_EQ(LookupKeyword(*t, "sab"), 0);
  EXPECT_EQ(LookupKeyword(*t, ""), 0);
  EXPECT_EQ(LookupKeyword(*t, ":="), 0);
}

}  // namespace
}  // namespace q7
