#include "symbols/locals_and_constants.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace q7 {
namespace {

Token TokenOf(TokenClass cls, std::string text, uint16_t number = 0) {
  Token t;
  t.Class = cls;
  t.Text = std::move(text);
  t.Number = number;
  return t;
}

TEST(Constants, CompilerNamesTheVersionString) {
  test::TestContext tc;
  Token t = TokenOf(tkIdent, "compiler");
  ExpandConstant(*tc, t);
  EXPECT_EQ(t.Text, "Q7 v.0.1.5");
  EXPECT_EQ(t.Class, tkString);
  EXPECT_EQ(t.KeywordIndex, 33);
  EXPECT_EQ(t.Number, 0);
}

TEST(Constants, NewestDefinitionWins) {
  test::TestContext tc;
  AddConstant(*tc, "size", TokenOf(tkNumber, "10", 10));
  AddConstant(*tc, "size", TokenOf(tkNumber, "20", 20));
  AddConstant(*tc, "compiler", TokenOf(tkString, "mine"));
  Token size = TokenOf(tkIdent, "size");
  ExpandConstant(*tc, size);
  EXPECT_EQ(size.Number, 20);
  EXPECT_EQ(size.Class, tkNumber);
  Token compiler = TokenOf(tkIdent, "compiler");
  ExpandConstant(*tc, compiler);
  EXPECT_EQ(compiler.Text, "mine");
}

TEST(Constants, ExpansionHappensOnce) {
  test::TestContext tc;
  AddConstant(*tc, "a", TokenOf(tkNumber, "1", 1));
  AddConstant(*tc, "b", TokenOf(tkIdent, "a"));
  Token t = TokenOf(tkIdent, "b");
  ExpandConstant(*tc, t);
  EXPECT_EQ(t.Text, "a");
  EXPECT_EQ(t.Class, tkIdent);
}

TEST(Constants, OtherTokensStayUnchanged) {
  test::TestContext tc;
  Token t = TokenOf(tkIdent, "Compiler", 7);
  ExpandConstant(*tc, t);
  EXPECT_EQ(t.Text, "Compiler");
  EXPECT_EQ(t.Class, tkIdent);
  EXPECT_EQ(t.Number, 7);
}

TEST(LocalList, FindReturnsTheNewestEntryOfTheName) {
  test::TestContext tc;
  LocalList& locals = *tc->Locals;
  Symbol* first = locals.Add("a", 0, 0, kPublic);
  Symbol* second = locals.Add("a", 0, 2, kPublic);
  EXPECT_EQ(locals.Find("a"), second);
  EXPECT_EQ(second->Chain.get(), first);
  EXPECT_EQ(second->Value, 2);
  EXPECT_EQ(second->HasCode, 0);
  EXPECT_EQ(second->Address, 0);
  EXPECT_EQ(locals.Find("b"), nullptr);
}

TEST(LocalList, FindIgnoresVisibility) {
  test::TestContext tc;
  Symbol* hidden = tc->Locals->Add("p", 0, 0, kHidden);
  EXPECT_EQ(tc->Locals->Find("p"), hidden);
}

TEST(LocalList, ClearEmptiesAndReleases) {
  test::TestContext tc;
  LocalList& locals = *tc->Locals;
  locals.Clear();  // on an empty list
  const std::size_t before = tc->Heap.InUse();
  for (int i = 0; i < 200000; ++i) locals.Add("p", 0, static_cast<uint16_t>(i), kPublic);
  locals.Clear();
  EXPECT_EQ(locals.First, nullptr);
  EXPECT_EQ(locals.Find("p"), nullptr);
  EXPECT_EQ(tc->Heap.InUse(), before);
}

}  // namespace
}  // namespace q7
