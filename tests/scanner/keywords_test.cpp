/*
 * Checks the keyword hash, the lookup built on it and the check that no two keywords share a slot.
 * Option U selects the upper-case or the lower-case table, and a lookup must find a word in the
 * selected one only. The strings "sab" and "sub" hash alike, and the later tests use that pair to
 * provoke a shared slot.
 */
#include "scanner/keywords.h"

#include <gtest/gtest.h>

#include "scanner/scan_session.h"

namespace q7 {
namespace {

TEST(KeywordHash, MatchesTheWorkedValues) {
  EXPECT_EQ(KeywordHash("sub"), 48);
  EXPECT_EQ(KeywordHash("SUB"), 173);
  EXPECT_EQ(KeywordHash("recur"), 0);
  EXPECT_EQ(KeywordHash("sab"), KeywordHash("sub"));
}

TEST(LookupKeyword, FindsEveryKeywordInItsOwnTableOnly) {
  test::ScannerParts t;
  // Counting starts at 1 because 0 is the answer for "not a keyword".
  for (uint8_t i = 1; i <= kKeywordCount; ++i) {
    SCOPED_TRACE(std::string(LowerKeywords[i]));
    t->options.U = true;
    EXPECT_EQ(LookupKeyword(*t, UpperKeywords[i]), i);
    EXPECT_EQ(LookupKeyword(*t, LowerKeywords[i]), 0);
    EXPECT_EQ(ActiveKeyword(*t, static_cast<Keyword>(i)), UpperKeywords[i]);
    t->options.U = false;
    EXPECT_EQ(LookupKeyword(*t, LowerKeywords[i]), i);
    EXPECT_EQ(LookupKeyword(*t, UpperKeywords[i]), 0);
    EXPECT_EQ(ActiveKeyword(*t, static_cast<Keyword>(i)), LowerKeywords[i]);
  }
  EXPECT_EQ(LookupKeyword(*t, "while"), kwWhile);
  EXPECT_EQ(ActiveKeyword(*t, kwNone), "");
  // An index just past the table gives an empty text, as kwNone does.
  EXPECT_EQ(ActiveKeyword(*t, static_cast<Keyword>(kKeywordCount + 1)), "");
}

TEST(LookupKeyword, RejectsOtherStringsAlsoInTheSlotOfAKeyword) {
  struct Case {
    bool upper;
    std::string text;
  };
  // A matching slot is not enough, the text must match too: "sab" lands in slot 48, finds "sub"
  // there and must still give 0.
  const std::vector<Case> cases = {
      {false, "sab"},  // shares the slot of "sub"
      {true, "SAB"},
      {false, "zz"},  // an empty slot
      {true, "ZZ"},
      {false, ""},  // hashes to slot 0, where "recur" lives
      {true, ":="},
  };
  test::ScannerParts t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t->options.U = c.upper;
    EXPECT_EQ(LookupKeyword(*t, c.text), 0);
  }
}

TEST(FillKeywordIndex, RejectsTwoKeywordsInOneSlot) {
  KeywordIndexTables index;
  EXPECT_NO_THROW(FillKeywordIndex(index, LowerKeywords, UpperKeywords));
  EXPECT_EQ(index.Lower[0], kwRecur);
  EXPECT_EQ(index.Lower[48], kwSub);
  EXPECT_EQ(index.Upper[173], kwSub);

  for (bool inUpper : {false, true}) {
    KeywordTable lower = LowerKeywords;
    KeywordTable upper = UpperKeywords;
    (inUpper ? upper : lower)[kwWhile] = inUpper ? "SAB" : "sab";
    try {
      FillKeywordIndex(index, lower, upper);
      // Reached only when nothing was thrown, which would otherwise let the test pass.
      ADD_FAILURE() << "no collision found";
    } catch (const CompileError& e) {
      EXPECT_EQ(test::Describe(e), "(system error) hash collision");  // no position
      EXPECT_EQ(e.Report(), "\n**ERROR**(system error) hash collision\n");
    }
  }
}

}  // namespace
}  // namespace q7
