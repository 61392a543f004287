#include "codegen/reference_patching.h"

#include <gtest/gtest.h>

#include "codegen/byte_sequences.h"
#include "codegen/code_parts.h"
#include "support/test_support.h"
#include "symbols/forward_refs.h"

namespace q7 {
namespace {

using test::HexOf;

constexpr SymbolKind kSub = SymbolKind::Sub;

class ForwardRefTest : public ::testing::Test {
 protected:
  test::CodeParts tc;
  CodeBuffer& code() { return tc.code; }

  // A call of a subroutine that has no address yet, at `at`.
  void ForwardCall(Symbol& target, uint16_t at) {
    code().EmitFill(0x90, static_cast<uint16_t>(at - code().Here()));
    code().EmitHex(seq::CallPlaceholder);
    AddForwardRef(target, code().Here());
  }
  std::string WordAt(uint16_t address) {
    return HexOf({code().ByteAt(address), code().ByteAt(static_cast<uint16_t>(address + 1))});
  }
};

TEST_F(ForwardRefTest, EveryForwardCallOfASymbolIsPatched) {
  Symbol& p = *tc.symbols.Define("p", kSub, 1, kPublic);
  ForwardCall(p, 0x100);
  ForwardCall(p, 0x110);
  ForwardCall(p, 0x120);
  ASSERT_EQ(p.Forwards.size(), 3u);
  code().EmitFill(0x90, 0x130 - code().Here());
  p.Address = code().Here();  // the sub p that follows
  code().EmitHex(seq::PopReturnAddress);
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(WordAt(0x101), "2D 00");  // 0130h - 0103h
  EXPECT_EQ(WordAt(0x111), "1D 00");
  EXPECT_EQ(WordAt(0x121), "0D 00");
}

TEST_F(ForwardRefTest, BackwardDisplacementsWrapToSixteenBits) {
  Symbol& p = *tc.symbols.Define("p", kSub, 1, kPublic);
  ForwardCall(p, 0x200);
  p.Address = 0x100;
  PatchForwardReferences(tc.code, p);
  EXPECT_EQ(WordAt(0x201), "FD FE");  // 0100h - 0203h
}

TEST_F(ForwardRefTest, AddressPlacesReceiveTheAbsoluteAddress) {
  Symbol& p = *tc.symbols.Define("p", kSub, 1, kPublic);
  code().EmitHex("B8");
  AddAddressRef(p, code().Here());
  code().EmitWord(0);
  p.Address = 0x1234;
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(HexOf(code().Image()), "B8 34 12");
}

TEST_F(ForwardRefTest, OnlyTouchedBucketsArePatchedAndRecordsStay) {
  Symbol& early = *tc.symbols.Define("early", kSub, 1, kPublic);
  ForwardCall(early, 0x100);
  tc.symbols.ResetLibraryVisibility();  // a library ended
  Symbol& late = *tc.symbols.Define("late", kSub, 1, kPublic);
  ForwardCall(late, 0x103);
  early.Address = 0x180;
  late.Address = 0x190;
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(WordAt(0x101), "00 00");
  EXPECT_EQ(WordAt(0x104), "8A 00");
  PatchTouchedForwardReferences(tc.code, tc.symbols);  // a second pass writes the same value
  EXPECT_EQ(WordAt(0x104), "8A 00");
  EXPECT_EQ(late.Forwards.size(), 1u);
}

// Each file's end patches again: a routine that still carries its own code
// (its Address is its size), or a symbol whose bucket was not touched yet,
// gets its final address at a later pass.
TEST_F(ForwardRefTest, LaterPassesPatchWhatGotItsAddressSince) {
  Symbol& routine = *tc.symbols.Define("routine", kSub, 1, kLibraryRoutine);
  routine.Address = 5;
  code().EmitHex("B8");
  AddAddressRef(routine, code().Here());
  code().EmitWord(0);
  Symbol& early = *tc.symbols.Define("early", kSub, 1, kPublic);
  ForwardCall(early, 0x103);
  tc.symbols.ResetLibraryVisibility();  // a library ended
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(WordAt(0x101), "00 00");
  tc.symbols.Define("outline", kSub, 1, kPublic);  // touches routine's bucket again
  tc.symbols.Define("fully", kSub, 1, kPublic);       // and early's
  routine.HasCode = false;  // its copy is placed
  routine.Address = 0x150;
  early.Address = 0x180;
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(WordAt(0x101), "50 01");
  EXPECT_EQ(WordAt(0x104), "7A 00");  // 0180h - 0106h
  PatchTouchedForwardReferences(tc.code, tc.symbols);
  EXPECT_EQ(WordAt(0x104), "7A 00");
}

}  // namespace
}  // namespace q7
