/*
 * Checks how SymbolTable files symbols, filters them by visibility, reports undefined ones and
 * frees them. Define puts a symbol at the head of the bucket that HashName gives and marks that
 * bucket in TouchedBuckets; Lookup takes the newest symbol of the name that the mode may see. The
 * fixture keeps this mode, and CompilingLibrary and CompilingModule switch it between calls.
 * ResetLibraryVisibility hides the private names and drops the marks, which decides what a later
 * Clear removes.
 */
#include "symbols/symbol_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "diagnostics/report.h"
#include "support/test_support.h"
#include "symbols/symbol_parts.h"

namespace q7 {
namespace {

using test::CompileErrorOf;

constexpr SymbolKind kSub = SymbolKind::Sub;
constexpr SymbolKind kVar = SymbolKind::Var;

class SymbolTableTest : public ::testing::Test {
 protected:
  test::SymbolParts tc;
  SymbolVisibility mode = kPublic;  // the default visibility of the source being compiled
  SymbolTable& symbols() { return tc.symbols; }
  Symbol* Lookup(std::string_view name) { return tc.symbols.Lookup(name, mode); }
  void CompilingLibrary() { mode = kPrivate; }
  void CompilingModule() { mode = kPublic; }
};

TEST(HashName, LastCharacterAndLength) {
  // The values can be checked by hand. For "ab", "main" and "compiler" they are the last character
  // xor the length: 62h xor 2 is 60h, 6Eh xor 4 is 6Ah, 72h xor 8 is 7Ah. The names of one
  // character fit twice the character plus one, cut to a byte: 61h gives C3h.
  const std::pair<std::string, uint8_t> cases[] = {
      {"", 0x00}, {"a", 0xC3}, {"ab", 0x60}, {"main", 0x6A}, {"compiler", 0x7A}, {"\xFF", 0xFF},
      {"xb", 0x60},  // only the last character and the length count
  };
  for (const auto& [name, bucket] : cases) EXPECT_EQ(HashName(name), bucket) << name;
}

TEST_F(SymbolTableTest, DefineStartsTheSymbolUndefinedAndFirstInItsBucket) {
  Symbol* s = symbols().Define("main", kSub, 1, kPublic);
  EXPECT_EQ(s->Ident.str(), "main");
  EXPECT_EQ(s->Kind, kSub);
  EXPECT_EQ(s->Priority, 1);
  EXPECT_EQ(s->Visibility, kPublic);
  EXPECT_FALSE(s->HasCode);
  EXPECT_EQ(s->Address, 0);
  EXPECT_EQ(s->ParamSize, 0);
  EXPECT_EQ(s->CodeBytes, nullptr);
  EXPECT_TRUE(s->Forwards.empty());
  EXPECT_EQ(symbols().Buckets[0x6A].get(), s);
  EXPECT_TRUE(symbols().TouchedBuckets.test(0x6A));
  EXPECT_EQ(symbols().TouchedBuckets.count(), 1u);
}

TEST_F(SymbolTableTest, LibraryRoutineIsPublicAndCarriesCode) {
  Symbol* s = symbols().Define("lib", kSub, 3, kLibraryRoutine);
  // kLibraryRoutine is not kept as the visibility: Define stores kPublic and sets HasCode instead.
  EXPECT_EQ(s->Visibility, kPublic);
  EXPECT_TRUE(s->HasCode);
}

TEST_F(SymbolTableTest, LaterDefinitionShadowsTheEarlier) {
  Symbol* first = symbols().Define("x", kVar, 1, kPublic);
  Symbol* second = symbols().Define("x", kSub, 1, kPublic);
  EXPECT_EQ(Lookup("x"), second);
  // The shadowed symbol stays alive behind the new one, so pointers to it remain valid.
  EXPECT_EQ(second->Chain.get(), first);
}

TEST_F(SymbolTableTest, NamesAreComparedExactly) {
  Symbol* lower = symbols().Define("main", kSub, 1, kPublic);
  // main is in the same bucket, having the same last letter and length, so this miss comes from
  // comparing the names.
  EXPECT_EQ(Lookup("Main"), nullptr);
  Symbol* upper = symbols().Define("Main", kSub, 1, kPublic);
  EXPECT_EQ(Lookup("main"), lower);
  EXPECT_EQ(Lookup("Main"), upper);
  EXPECT_EQ(Lookup("xain"), nullptr);  // same bucket, other name
}

TEST_F(SymbolTableTest, VisibilityInBothModes) {
  struct Case {
    SymbolVisibility visibility;
    SymbolVisibility mode;
    bool found;
  };
  // A public symbol is found in both modes, a private one only in private mode, a hidden one in
  // neither.
  const Case cases[] = {
      {kPublic, kPublic, true},   {kPublic, kPrivate, true},  {kPrivate, kPrivate, true},
      {kPrivate, kPublic, false}, {kHidden, kPrivate, false}, {kHidden, kPublic, false},
      {kLibraryRoutine, kPrivate, true}, {kLibraryRoutine, kPublic, true},
  };
  for (const auto& c : cases) {
    // Each case needs its own table: in a shared one, a visible p of an earlier case would be
    // found behind an invisible one.
    test::SymbolParts fresh;
    Symbol* s = fresh.symbols.Define("p", kSub, 1, c.visibility);
    EXPECT_EQ(fresh.symbols.Lookup("p", c.mode), c.found ? s : nullptr)
        << "visibility " << int(c.visibility) << " mode " << int(c.mode);
  }
}

TEST_F(SymbolTableTest, InvisibleShadowLetsTheOlderSymbolThrough) {
  Symbol* global = symbols().Define("p", kSub, 1, kPublic);
  CompilingLibrary();
  Symbol* priv = symbols().Define("p", kSub, 1, kPrivate);
  EXPECT_EQ(Lookup("p"), priv);
  CompilingModule();
  // The private p is still first in the chain, so Lookup has to go on past a match it may not see.
  EXPECT_EQ(Lookup("p"), global);
}

TEST_F(SymbolTableTest, ResetHidesPrivateNamesForGood) {
  CompilingLibrary();
  Symbol* priv = symbols().Define("helper", kSub, 1, kPrivate);
  priv->Address = 0x123;
  Symbol* pub = symbols().Define("export", kSub, 1, kPublic);
  symbols().ResetLibraryVisibility();
  EXPECT_TRUE(symbols().TouchedBuckets.none());
  EXPECT_EQ(priv->Visibility, kHidden);
  // The mode is still private here, so the miss is due to kHidden and not to the mode.
  EXPECT_EQ(Lookup("helper"), nullptr);
  CompilingModule();
  EXPECT_EQ(Lookup("helper"), nullptr);
  EXPECT_EQ(Lookup("export"), pub);
  // Still in its chain with its address, for the calls compiled before.
  EXPECT_EQ(symbols().Buckets[HashName("helper")].get(), priv);
  EXPECT_EQ(priv->Address, 0x123);
}

TEST_F(SymbolTableTest, CheckUnresolvedNamesTheFirstUndefinedSymbol) {
  symbols().Define("b", kSub, 1, kPublic);   // bucket C5h
  symbols().Define("ab", kSub, 1, kPublic);  // bucket 60h, visited first
  // Buckets are visited in rising order, whatever the order of definition: b was defined first but
  // is not the one named.
  EXPECT_EQ(CompileErrorOf([&] { symbols().CheckUnresolved(); }), "unknown identifier ab");
}

TEST_F(SymbolTableTest, CheckUnresolvedPassesDefinedAndCodeCarryingSymbols) {
  // main passes by its nonzero Address; the two below keep Address 0 and pass because they carry
  // code.
  symbols().Define("main", kSub, 1, kPublic)->Address = 0x110;
  symbols().Define("lib", kSub, 1, kLibraryRoutine)->CodeSize = 12;
  symbols().Define("empty", kSub, 1, kPublic)->HasCode = true;  // an inline routine of no bytes
  EXPECT_NO_THROW(symbols().CheckUnresolved());
}

TEST_F(SymbolTableTest, CheckUnresolvedSeesHiddenAndUntouchedSymbols) {
  CompilingLibrary();
  symbols().Define("helper", kSub, 1, kPrivate);
  // Leaves helper hidden and its bucket unmarked, so the check must neither filter by visibility
  // nor rely on TouchedBuckets.
  symbols().ResetLibraryVisibility();
  EXPECT_EQ(CompileErrorOf([&] { symbols().CheckUnresolved(); }), "unknown identifier helper");
}

TEST_F(SymbolTableTest, ClearDestroysOnlyTheTouchedBuckets) {
  Symbol* kept = symbols().Define("a", kSub, 1, kPublic);
  // Drops the mark of bucket C3h, so Clear passes over a and frees only bucket 60h with ab. The
  // test depends on the two names having different buckets.
  symbols().ResetLibraryVisibility();
  symbols().Define("ab", kSub, 1, kPublic);
  symbols().Clear();
  EXPECT_EQ(symbols().Buckets[HashName("ab")], nullptr);
  EXPECT_EQ(Lookup("ab"), nullptr);
  EXPECT_EQ(Lookup("a"), kept);
  EXPECT_TRUE(symbols().TouchedBuckets.none());
}

TEST_F(SymbolTableTest, DestroyReleasesEverySymbol) {
  const std::size_t before = tc.heap.InUse();
  {
    // The inner scope runs the table's destructor before the meter is read again. Unlike Clear,
    // the destructor must free unmarked buckets too.
    SymbolTable table(tc.heap, tc.report);
    table.Define("first", kSub, 1, kPublic);
    table.ResetLibraryVisibility();  // its bucket is no longer marked
    table.Define("second", kVar, 1, kPublic);
    // Without this the final comparison would also hold if symbols were never charged to the
    // meter.
    EXPECT_GT(tc.heap.InUse(), before);
  }
  EXPECT_EQ(tc.heap.InUse(), before);
}

TEST_F(SymbolTableTest, LongChainsAreReleasedWithoutRecursion) {
  const std::size_t before = tc.heap.InUse();
  {
    SymbolTable table(tc.heap, tc.report);
    // The same name each time puts all symbols in one chain, where a destructor calling itself for
    // the next symbol could exhaust the stack.
    for (int i = 0; i < 200000; ++i) table.Define("x", kVar, 1, kPublic);
  }
  EXPECT_EQ(tc.heap.InUse(), before);
}

TEST_F(SymbolTableTest, OverlongNamesAreFoundAsTheyWereStored) {
  const std::string name(300, 'n');
  Symbol* s = symbols().Define(name, kVar, 1, kPublic);
  EXPECT_EQ(s->Ident.str().size(), 255u);
  // The length counts in the hash and the comparison, so Lookup must reduce the 300 characters as
  // Define did, or it would miss the stored name of 255.
  EXPECT_EQ(Lookup(name), s);
}

}  // namespace
}  // namespace q7
