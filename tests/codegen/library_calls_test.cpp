#include <gtest/gtest.h>

#include "codegen/byte_sequences.h"
#include "codegen/code_buffer.h"
#include "codegen/disassembly.h"
#include "codegen/code_parts.h"
#include "support/test_support.h"
#include "symbols/symbol_table.h"

namespace q7 {
namespace {

using test::BytesOf;
using test::DisassembleFrom;
using test::Hex;
using test::HexOf;
using test::Texts;

// A routine as the library loader defines it, with its code elsewhere.
Symbol* DefineRoutine(SymbolTable& symbols, const char* name, const std::vector<uint8_t>& body, uint16_t paramSize) {
  Symbol* s = symbols.Define(name, SymbolKind::Sub, 1, kLibraryRoutine);
  s->ParamSize = paramSize;
  s->CodeBytes = body.data();
  s->CodeSize = static_cast<uint16_t>(body.size());
  return s;
}

class LibraryCallTest : public ::testing::Test {
 protected:
  test::CodeParts tc;
  CodeBuffer& code() { return tc.code; }

  Symbol* Routine(const char* name, const std::vector<uint8_t>& body, uint16_t paramSize) {
    return DefineRoutine(tc.symbols, name, body, paramSize);
  }

  // A call as an operand emits it: E8 with a zero displacement, recorded.
  uint16_t Call(Symbol* routine) {
    uint16_t at = code().Here();
    code().EmitHex(seq::CallPlaceholder);
    code().AddLibraryCall(routine, routine->CodeSize);
    return at;
  }

  uint16_t CallTarget(uint16_t at) {
    auto decoded = test::Disassemble(BytesOf(code(), at, at + 3), at);
    EXPECT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].text.substr(0, 4), "call");
    return decoded[0].target.value_or(0);
  }
};

struct FrameCase {
  uint16_t paramSize;
  const char* open;
  const char* close;
  const char* openText;
  const char* closeText;
};

TEST(LibraryCalls, CopyIsWrappedInTheFrameOfItsParameters) {
  const FrameCase cases[] = {
      {4, "83 ED 06", "83 C5 06", "sub bp, 6", "add bp, 6"},
      {0, "83 ED 02", "83 C5 02", "sub bp, 2", "add bp, 2"},  // an inline definition
      {125, "83 ED 7F", "83 C5 7F", "sub bp, 0x7f", "add bp, 0x7f"},
      {126, "81 ED 80 00", "81 ED 80 FF", "sub bp, 0x80", "sub bp, 0xff80"},
      {300, "81 ED 2E 01", "81 ED D2 FE", "sub bp, 0x12e", "sub bp, 0xfed2"},
  };
  const std::vector<uint8_t> body = Hex("8B 46 00 03 46 02");  // mov ax,[bp]; add ax,[bp+2]
  for (const auto& c : cases) {
    test::CodeParts fresh;
    CodeBuffer& buffer = fresh.code;
    Symbol* routine = DefineRoutine(fresh.symbols, "add", body, c.paramSize);

    buffer.EmitHex(seq::CallPlaceholder);
    buffer.AddLibraryCall(routine, routine->CodeSize);
    buffer.EmitHex(seq::JumpThroughReturnSlot);  // the calling subroutine's exit
    buffer.FlushLibraryCalls();

    const uint16_t copy = 0x106;
    EXPECT_FALSE(routine->HasCode) << c.paramSize;
    EXPECT_EQ(routine->Address, copy) << c.paramSize;
    EXPECT_EQ(buffer.CallCount(), 0u) << c.paramSize;
    std::string wrapped = std::string("8F 46 FE ") + c.open + " 8B 46 00 03 46 02 " + c.close + " FF 66 FE";
    EXPECT_EQ(HexOf(BytesOf(buffer, copy)), wrapped) << c.paramSize;
    EXPECT_EQ(HexOf(BytesOf(buffer, 0x100, copy)), "E8 03 00 FF 66 FE") << c.paramSize;
    EXPECT_EQ(Texts(DisassembleFrom(buffer, 0x100)),
              (std::vector<std::string>{"call 0x106", "jmp word ptr [bp - 2]", "pop word ptr [bp - 2]", c.openText,
                                        "mov ax, word ptr [bp]", "add ax, word ptr [bp + 2]", c.closeText,
                                        "jmp word ptr [bp - 2]"}))
        << c.paramSize;
  }
}

TEST_F(LibraryCallTest, TwoCallsOfOneRoutineShareOneCopy) {
  const std::vector<uint8_t> body = Hex("F7 D8");  // neg ax
  Symbol* neg = Routine("neg", body, 0);
  uint16_t first = Call(neg);
  uint16_t second = Call(neg);
  uint16_t end = code().Here();
  code().FlushLibraryCalls();
  EXPECT_EQ(neg->Address, end);
  EXPECT_EQ(CallTarget(first), end);
  EXPECT_EQ(CallTarget(second), end);
  EXPECT_EQ(code().ByteAt(end), 0x8F);
  EXPECT_EQ(HexOf(BytesOf(code(), end)), "8F 46 FE 83 ED 02 F7 D8 83 C5 02 FF 66 FE");
}

TEST_F(LibraryCallTest, RoutineWhoseLastCallComesLatestIsPlacedFirst) {
  const std::vector<uint8_t> bodyA = Hex("AA"), bodyB = Hex("BB");
  Symbol* a = Routine("a", bodyA, 0);
  Symbol* b = Routine("b", bodyB, 0);
  uint16_t callA1 = Call(a);
  uint16_t callB = Call(b);
  uint16_t callA2 = Call(a);
  uint16_t end = code().Here();
  code().FlushLibraryCalls();
  const uint16_t copySize = 13;  // 8F 46 FE 83 ED 02, one byte, 83 C5 02 FF 66 FE
  EXPECT_EQ(a->Address, end);
  EXPECT_EQ(b->Address, end + copySize);
  EXPECT_EQ(CallTarget(callA1), a->Address);
  EXPECT_EQ(CallTarget(callA2), a->Address);
  EXPECT_EQ(CallTarget(callB), b->Address);
  EXPECT_EQ(code().Here(), end + 2 * copySize);
  EXPECT_EQ(code().ByteAt(a->Address + 6), 0xAA);
  EXPECT_EQ(code().ByteAt(b->Address + 6), 0xBB);
}

TEST_F(LibraryCallTest, RoutinePlacedEarlierIsOnlyPatched) {
  const std::vector<uint8_t> body = Hex("F7 D8");
  Symbol* neg = Routine("neg", body, 0);
  Call(neg);
  code().FlushLibraryCalls();
  const uint16_t copy = neg->Address;
  const uint16_t later = Call(neg);  // a second subroutine
  const uint16_t end = code().Here();
  code().FlushLibraryCalls();
  EXPECT_EQ(code().Here(), end);
  EXPECT_EQ(neg->Address, copy);
  EXPECT_EQ(CallTarget(later), copy);
}

TEST_F(LibraryCallTest, TableGrowsPastTwoHundredFiftySixCalls) {
  const std::vector<uint8_t> body = Hex("F7 D8"), other = Hex("F7 D0");
  Symbol* neg = Routine("neg", body, 0);
  Symbol* notAx = Routine("not", other, 0);
  std::vector<uint16_t> calls;
  for (int i = 0; i < 300; ++i) calls.push_back(Call(neg));
  uint16_t lastCall = Call(notAx);
  EXPECT_EQ(code().CallCount(), 301u);
  uint16_t end = code().Here();
  code().FlushLibraryCalls();
  EXPECT_EQ(code().CallCount(), 0u);
  EXPECT_EQ(notAx->Address, end);
  EXPECT_EQ(neg->Address, end + 14);
  EXPECT_EQ(code().Here(), end + 28);
  EXPECT_EQ(CallTarget(lastCall), notAx->Address);
  for (uint16_t at : calls) EXPECT_EQ(CallTarget(at), neg->Address) << at;
}

TEST_F(LibraryCallTest, FlushWithoutCallsEmitsNothing) {
  code().EmitHex(seq::JumpThroughReturnSlot);
  code().FlushLibraryCalls();
  EXPECT_EQ(HexOf(code().Image()), "FF 66 FE");
}

}  // namespace
}  // namespace q7
