/*
 * Checks how ConstantList and LocalList find names, and that a cleared LocalList gives back its
 * memory and starts anew. Constants pair a name with a Token, and Expand rewrites the token it is
 * given. Locals are Symbols linked through Chain from newer to older, and Find returns a pointer
 * to the entry itself. Each test builds its own SymbolParts, so lists and heap meter are not
 * shared, and memory is checked by comparing heap.InUse() at two moments.
 */
#include "symbols/locals_and_constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/symbol_parts.h"

namespace q7 {
namespace {

Token TokenOf(TokenClass cls, std::string text, uint16_t number = 0) {
  Token t;
  t.Class = cls;
  t.Text = std::move(text);
  t.Number = number;
  return t;
}

TEST(Constants, NewestDefinitionWins) {
  test::SymbolParts tc;
  tc.constants.Add("size", TokenOf(tkNumber, "10", 10));
  tc.constants.Add("size", TokenOf(tkNumber, "20", 20));
  tc.constants.Add("compiler", TokenOf(tkString, "mine"));
  Token size = TokenOf(tkIdent, "size");
  // Expand works in place: the identifier token takes over the class, text and number of the
  // stored one.
  tc.constants.Expand(size);
  EXPECT_EQ(size.Number, 20);
  EXPECT_EQ(size.Class, tkNumber);
  Token compiler = TokenOf(tkIdent, "compiler");
  tc.constants.Expand(compiler);
  EXPECT_EQ(compiler.Text, "mine");
}

TEST(Constants, ExpansionHappensOnce) {
  test::SymbolParts tc;
  tc.constants.Add("a", TokenOf(tkNumber, "1", 1));
  tc.constants.Add("b", TokenOf(tkIdent, "a"));
  Token t = TokenOf(tkIdent, "b");
  // One call replaces b by its stored token, the identifier a, and stops there; getting to 1 would
  // take a second call. Constants that name each other therefore cannot make Expand loop.
  tc.constants.Expand(t);
  EXPECT_EQ(t.Text, "a");
  EXPECT_EQ(t.Class, tkIdent);
}

TEST(Constants, OtherTokensStayUnchanged) {
  test::SymbolParts tc;
  Token t = TokenOf(tkIdent, "Compiler", 7);
  tc.constants.Expand(t);
  EXPECT_EQ(t.Text, "Compiler");
  EXPECT_EQ(t.Class, tkIdent);
  EXPECT_EQ(t.Number, 7);
}

TEST(LocalList, FindReturnsTheNewestEntryOfTheName) {
  test::SymbolParts tc;
  LocalList& locals = tc.locals;
  Symbol* first = locals.Add("a", SymbolKind::Parameter, 0, kPublic);
  Symbol* second = locals.Add("a", SymbolKind::Parameter, 2, kPublic);
  EXPECT_EQ(locals.Find("a"), second);
  EXPECT_EQ(second->Chain.get(), first);
  EXPECT_EQ(second->FrameOffset, 2);
  EXPECT_FALSE(second->HasCode);
  EXPECT_EQ(second->Default, 0);
  EXPECT_EQ(locals.Find("b"), nullptr);
}

// A long list is found through its index: the same answers as a walk,
// whether a name came before the index was made, after it, or twice.
TEST(LocalList, ALongListFindsTheNewestOfEachName) {
  for (int length : {1, 8, 9, 10, 40}) {
    SCOPED_TRACE(length);
    test::SymbolParts tc;
    LocalList& locals = tc.locals;
    std::vector<Symbol*> added;
    for (int i = 0; i < length; ++i)
      added.push_back(locals.Add("p" + std::to_string(i), SymbolKind::Parameter, static_cast<uint16_t>(i), kPublic));
    // This second p0 shadows added[0], which is why the loop below starts at 1.
    Symbol* again = locals.Add("p0", SymbolKind::Parameter, 99, kPublic);
    EXPECT_EQ(locals.Find("p0"), again);
    for (int i = 1; i < length; ++i) EXPECT_EQ(locals.Find("p" + std::to_string(i)), added[i]);
    EXPECT_EQ(locals.Find("q"), nullptr);
    // Clear must also forget whatever Find uses to reach entries quickly, or p1 would still lead
    // to an entry of the old list.
    locals.Clear();
    EXPECT_EQ(locals.Find("p1"), nullptr);
    Symbol* fresh = locals.Add("p1", SymbolKind::Parameter, 7, kPublic);
    EXPECT_EQ(locals.Find("p1"), fresh);
  }
}

TEST(LocalList, FindIgnoresVisibility) {
  test::SymbolParts tc;
  // Unlike SymbolTable::Lookup, which finds a kHidden symbol in neither mode, the local list
  // matches by name alone.
  Symbol* hidden = tc.locals.Add("p", SymbolKind::Parameter, 0, kHidden);
  EXPECT_EQ(tc.locals.Find("p"), hidden);
}

TEST(LocalList, ClearEmptiesAndReleases) {
  test::SymbolParts tc;
  LocalList& locals = tc.locals;
  locals.Clear();  // on an empty list
  const std::size_t before = tc.heap.InUse();
  // The offset wraps after 65535, which does no harm as it is not checked here. The length
  // matters: if each entry released the next one from its own destructor, a chain like this could
  // exhaust the stack.
  for (int i = 0; i < 200000; ++i) locals.Add("p", SymbolKind::Parameter, static_cast<uint16_t>(i), kPublic);
  locals.Clear();
  EXPECT_EQ(locals.First, nullptr);
  EXPECT_EQ(locals.Find("p"), nullptr);
  EXPECT_EQ(tc.heap.InUse(), before);
}

// Entries are kept for the next subroutine: one taken again must look and
// count as a new one, whatever the earlier parameter had.
TEST(LocalList, AnEntryOfAnEarlierSubroutineComesBackAsNew) {
  test::SymbolParts tc;
  LocalList& locals = tc.locals;
  // Bears the name of the later entry, so that both charges cover the same text.
  Symbol fresh(tc.heap, "second");
  // This is the meter's total and not a difference, so it is the cost of fresh only as long as
  // SymbolParts itself charges nothing.
  const std::size_t freshBytes = tc.heap.InUse();
  Symbol* used = locals.Add("a long first name", SymbolKind::DefaultParameter, 4, kPrivate);
  // The fields are set to values a new symbol does not have, so one that is not reset shows up in
  // the comparisons below. A new field of Symbol needs a line here and a check there.
  used->ParamSize = 2;
  used->Default = 0x1234;
  used->Address = 0x1236;
  used->CodeSize = 7;
  used->Priority = 3;
  used->HasCode = true;
  used->CodeBytes = reinterpret_cast<const uint8_t*>("x");
  used->Forwards.push_back(ForwardRef{1});
  used->AddressRefs.push_back(AddressRef{2});
  used->OwnedCode.push_back(3);
  used->BodyRefs.push_back(BodyAddressRef{4, used});
  used->PendingAddressOf = used;
  locals.Clear();
  // Measured after Clear, so the difference below is the charge for the second entry alone.
  const std::size_t before = tc.heap.InUse();
  // Parameter, 0 and kHidden have to equal what a Symbol built from just heap and name starts
  // with, since the result is compared with fresh.
  Symbol* again = locals.Add("second", SymbolKind::Parameter, 0, kHidden);
  EXPECT_EQ(tc.heap.InUse() - before, freshBytes);
  EXPECT_EQ(again->Ident.str(), "second");
  EXPECT_EQ(again->Kind, fresh.Kind);
  EXPECT_EQ(again->ParamSize, fresh.ParamSize);
  EXPECT_EQ(again->FrameOffset, fresh.FrameOffset);
  EXPECT_EQ(again->Priority, fresh.Priority);
  EXPECT_EQ(again->Visibility, fresh.Visibility);
  EXPECT_EQ(again->HasCode, fresh.HasCode);
  EXPECT_EQ(again->Address, fresh.Address);
  EXPECT_EQ(again->CodeSize, fresh.CodeSize);
  EXPECT_EQ(again->Default, fresh.Default);
  EXPECT_EQ(again->CodeBytes, nullptr);
  EXPECT_TRUE(again->Forwards.empty() && again->AddressRefs.empty() && again->OwnedCode.empty() && again->BodyRefs.empty());
  EXPECT_EQ(again->PendingAddressOf, nullptr);
  EXPECT_EQ(again->Chain, nullptr);
  // The old name must not lead to the entry now called second.
  EXPECT_EQ(locals.Find("a long first name"), nullptr);
  EXPECT_EQ(locals.Find("second"), again);
}

}  // namespace
}  // namespace q7
