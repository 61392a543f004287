#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "codegen/byte_sequences.h"
#include "codegen/code_buffer.h"
#include "codegen/disassembly.h"
#include "diagnostics/report.h"
#include "codegen/code_parts.h"
#include "support/test_support.h"

namespace q7 {
namespace {

using test::BytesOf;
using test::CompileErrorOf;
using test::DisassembleFrom;
using test::HexOf;
using test::Texts;

// Decoder texts with named addresses: "je {H}" with H = 0x150 is "je 0x150".
std::vector<std::string> WithAddresses(const std::vector<std::string>& templates,
                                       const std::map<char, uint16_t>& addresses) {
  std::vector<std::string> texts;
  for (std::string t : templates) {
    for (const auto& [name, address] : addresses) {
      std::string key = std::string("{") + name + "}";
      for (auto at = t.find(key); at != std::string::npos; at = t.find(key)) {
        t.replace(at, key.size(), test::AddressText(address));
      }
    }
    texts.push_back(t);
  }
  return texts;
}

// A load of the word variable at `address`, as an expression emits it.
void EmitLoad(CodeBuffer& code, uint16_t address) {
  code.EmitPushAX();
  code.EmitByte(0xA1);
  code.EmitWord(address);
}

struct ForwardCase {
  const char* name;
  Condition condition;
  bool emitWith386;
  bool resolveWith386;
  uint16_t gap;  // bytes between the jump and its landing point
  const char* emitted;
  const char* resolved;
  // Decoded from the jump's first byte; {P} is the patch position, {H} the landing point.
  std::vector<std::string> decoded;
};

TEST(ForwardJumps, FormsAndResolution) {
  const ForwardCase cases[] = {
      {"always, $3, at once", ccAlways, true, true, 0, "E9 90 90", "EB 01 90", {"jmp {H}", "nop"}},
      {"equal, $3, at once", ccEqual, true, true, 0, "0F 84 90 90", "74 02 90 90", {"je {H}", "nop", "nop"}},
      {"less, $3, at once", ccLess, true, true, 0, "0F 8C 90 90", "7C 02 90 90", {"jl {H}"}},
      {"not equal, $3, at once", ccNotEqual, true, true, 0, "0F 85 90 90", "75 02 90 90", {"jne {H}"}},
      {"greater, $3, at once", ccGreater, true, true, 0, "0F 8F 90 90", "7F 02 90 90", {"jg {H}"}},
      {"greater or equal, $3, at once", ccGreaterEqual, true, true, 0, "0F 8D 90 90", "7D 02 90 90", {"jge {H}"}},
      {"less or equal, $3, at once", ccLessEqual, true, true, 0, "0F 8E 90 90", "7E 02 90 90", {"jle {H}"}},
      {"always, $3, 125 later is shortened", ccAlways, true, true, 125, "E9 90 90", "EB 7E 90", {"jmp {H}"}},
      {"always, $3, 126 later stays near", ccAlways, true, true, 126, "E9 90 90", "E9 7E 00", {"jmp {H}"}},
      {"equal, $3, 125 later is shortened", ccEqual, true, true, 125, "0F 84 90 90", "74 7F 90 90", {"je {H}"}},
      {"equal, $3, 126 later stays near", ccEqual, true, true, 126, "0F 84 90 90", "0F 84 7E 00", {"je {H}"}},
      {"always, 8086", ccAlways, false, false, 5, "E9 00 00", "E9 05 00", {"jmp {H}"}},
      {"not equal, 8086, 200 later", ccNotEqual, false, false, 200, "74 03 E9 00 00", "74 03 E9 C8 00",
       {"je {P}", "jmp {H}"}},
      {"equal, 8086", ccEqual, false, false, 0, "75 03 E9 00 00", "75 03 E9 00 00", {"jne {P}", "jmp {H}"}},
      {"less, 8086", ccLess, false, false, 0, "7D 03 E9 00 00", "7D 03 E9 00 00", {"jge {P}", "jmp {H}"}},
      {"greater, 8086", ccGreater, false, false, 0, "7E 03 E9 00 00", "7E 03 E9 00 00", {"jle {P}", "jmp {H}"}},
      {"greater or equal, 8086", ccGreaterEqual, false, false, 0, "7C 03 E9 00 00", "7C 03 E9 00 00",
       {"jl {P}", "jmp {H}"}},
      {"less or equal, 8086", ccLessEqual, false, false, 0, "7F 03 E9 00 00", "7F 03 E9 00 00",
       {"jg {P}", "jmp {H}"}},
      {"8086 form resolved under $3 is shortened", ccLess, false, true, 0, "7D 03 E9 00 00", "7D 03 EB 01 00",
       {"jge {P}", "jmp {H}"}},
      {"8086 form resolved under $3, 126 later", ccLess, false, true, 126, "7D 03 E9 00 00", "7D 03 E9 7E 00",
       {"jge {P}", "jmp {H}"}},
      {"$3 form resolved under 8086 stays near", ccEqual, true, false, 0, "0F 84 90 90", "0F 84 00 00",
       {"je {H}"}},
      {"$3 form resolved under 8086, 10 later", ccEqual, true, false, 10, "0F 84 90 90", "0F 84 0A 00",
       {"je {H}"}},
  };
  for (const auto& c : cases) {
    test::CodeParts tc;
    CodeBuffer& code = tc.code;
    code.EmitFill(0x90, 0x20);  // something before the jump
    const uint16_t start = code.Here();
    tc.options.Option3 = c.emitWith386;
    const uint16_t p = code.EmitForwardJump(c.condition);
    EXPECT_EQ(p, code.Here()) << c.name;
    EXPECT_EQ(HexOf(BytesOf(code, start)), c.emitted) << c.name;
    code.EmitFill(0x90, c.gap);
    tc.options.Option3 = c.resolveWith386;
    code.ResolveJump(p);
    const uint16_t here = code.Here();
    EXPECT_EQ(HexOf(BytesOf(code, start, p)), c.resolved) << c.name;
    auto decoded = DisassembleFrom(code, start, c.decoded.size());
    EXPECT_EQ(Texts(decoded), WithAddresses(c.decoded, {{'P', p}, {'H', here}})) << c.name;
  }
}

struct BackwardCase {
  const char* name;
  Condition condition;
  bool with386;
  int offset;  // target - start of the jump
  const char* bytes;
  // {T} is the target, {S} the address after the whole 8086 form.
  std::vector<std::string> decoded;
};

TEST(BackwardJumps, ShortWhenNearEnoughElseNearForm) {
  const BackwardCase cases[] = {
      {"always, displacement -128 is short", ccAlways, true, -126, "EB 80", {"jmp {T}"}},
      {"always, one further is near", ccAlways, true, -127, "E9 7E FF", {"jmp {T}"}},
      {"always, one further is near, 8086", ccAlways, false, -127, "E9 7E FF", {"jmp {T}"}},
      {"equal, displacement -128 is short", ccEqual, true, -126, "74 80", {"je {T}"}},
      {"equal, one further is near", ccEqual, true, -127, "0F 84 7D FF", {"je {T}"}},
      {"equal, one further, 8086", ccEqual, false, -127, "75 03 E9 7C FF", {"jne {S}", "jmp {T}"}},
      {"less, 300 back, 8086", ccLess, false, -300, "7D 03 E9 CF FE", {"jge {S}", "jmp {T}"}},
      {"less, 300 back, $3", ccLess, true, -300, "0F 8C D0 FE", {"jl {T}"}},
      {"to itself", ccAlways, true, 0, "EB FE", {"jmp {T}"}},
      {"forward, displacement +126 is short", ccGreater, true, 128, "7F 7E", {"jg {T}"}},
      {"forward, one further is near", ccGreater, true, 129, "0F 8F 7D 00", {"jg {T}"}},
  };
  for (const auto& c : cases) {
    test::CodeParts tc;
    tc.options.Option3 = c.with386;
    CodeBuffer& code = tc.code;
    code.EmitFill(0x90, 400);
    const uint16_t start = code.Here();
    const uint16_t target = static_cast<uint16_t>(start + c.offset);
    code.EmitJumpTo(c.condition, target);
    EXPECT_EQ(HexOf(BytesOf(code, start)), c.bytes) << c.name;
    auto decoded = DisassembleFrom(code, start);
    EXPECT_EQ(Texts(decoded), WithAddresses(c.decoded, {{'T', target}, {'S', start + 5}})) << c.name;
  }
}

TEST(Jumps, IfElseFiWithBothJumpForms) {
  struct Form {
    bool with386;
    const char* bytes;
    std::vector<std::string> decoded;
  };
  const Form forms[] = {
      {true,
       "50 A1 00 03 0A C0 58 74 09 90 90 50 A1 02 03 EB 05 90 50 A1 04 03",
       {"push ax", "mov ax, word ptr [0x300]", "or al, al", "pop ax", "je 0x162", "nop", "nop", "push ax",
        "mov ax, word ptr [0x302]", "jmp 0x166", "nop", "push ax", "mov ax, word ptr [0x304]"}},
      {false,
       "50 A1 00 03 0A C0 58 75 03 E9 07 00 50 A1 02 03 E9 04 00 50 A1 04 03",
       {"push ax", "mov ax, word ptr [0x300]", "or al, al", "pop ax", "jne 0x15c", "jmp 0x163", "push ax",
        "mov ax, word ptr [0x302]", "jmp 0x167", "push ax", "mov ax, word ptr [0x304]"}},
  };
  for (const auto& form : forms) {
    test::CodeParts tc;
    tc.options.Option3 = form.with386;
    CodeBuffer& code = tc.code;
    code.EmitFill(0x90, 0x50);
    EmitLoad(code, 0x300);                           // if x
    uint16_t thenJump = code.EmitTestForwardJump(ccEqual);  // then
    EmitLoad(code, 0x302);                           // y
    uint16_t elseJump = code.EmitForwardJump(ccAlways);     // else
    code.ResolveJump(thenJump);
    EmitLoad(code, 0x304);  // z
    code.ResolveJump(elseJump);  // fi
    EXPECT_EQ(thenJump, form.with386 ? 0x15B : 0x15C);
    EXPECT_EQ(HexOf(BytesOf(code, 0x150)), form.bytes);
    EXPECT_EQ(Texts(DisassembleFrom(code, 0x150)), form.decoded);
  }
}

// Loops compiled at 0200h, as the worked loop examples place them.
class LoopAt200 : public ::testing::Test {
 protected:
  void SetUp() override { code().EmitFill(0x90, 0x200 - code().Here()); }
  CodeBuffer& code() { return tc.code; }
  test::CodeParts tc;
};

TEST_F(LoopAt200, WhileJumpsBackShortAndOutShortened) {
  uint16_t loopStart = code().MarkLabel();                   // while
  EmitLoad(code(), 0x300);                                   // x
  uint16_t exitJump = code().EmitTestForwardJump(ccEqual);  // do
  EmitLoad(code(), 0x302);                                   // y
  code().EmitJumpTo(ccAlways, loopStart);                    // wend
  EXPECT_EQ(exitJump, 0x20B);
  EXPECT_EQ(code().Here(), 0x211);
  code().ResolveJump(exitJump);
  EXPECT_EQ(HexOf(BytesOf(code(), 0x200)), "50 A1 00 03 0A C0 58 74 08 90 90 50 A1 02 03 EB EF");
  EXPECT_EQ(Texts(DisassembleFrom(code(), 0x200)),
            (std::vector<std::string>{"push ax", "mov ax, word ptr [0x300]", "or al, al", "pop ax", "je 0x211",
                                      "nop", "nop", "push ax", "mov ax, word ptr [0x302]", "jmp 0x200"}));
}

TEST_F(LoopAt200, RepeatUntilTestsAndJumpsBack) {
  uint16_t loopStart = code().MarkLabel();    // repeat
  EmitLoad(code(), 0x302);                    // y
  EmitLoad(code(), 0x300);                    // until x
  code().EmitTestJumpTo(ccEqual, loopStart);  // loop
  EXPECT_EQ(HexOf(BytesOf(code(), 0x200)), "50 A1 02 03 50 A1 00 03 0A C0 58 74 F3");
  EXPECT_EQ(Texts(DisassembleFrom(code(), 0x208)),
            (std::vector<std::string>{"or al, al", "pop ax", "je 0x200"}));
}

TEST(Jumps, LandingPointOfAForwardJumpBlocksThePeephole) {
  for (bool with386 : {true, false}) {
    test::CodeParts tc;
    tc.options.Option3 = with386;
    CodeBuffer& code = tc.code;
    uint16_t exitJump = code.EmitForwardJump(ccAlways);
    code.EmitPopAX();  // the end of a loop body
    code.ResolveJump(exitJump);
    const uint16_t landing = code.Here();
    code.EmitPushAX();  // the next statement begins with a load
    auto decoded = DisassembleFrom(code, 0x100);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front().target, landing) << with386;
    EXPECT_EQ(HexOf(BytesOf(code, landing - 1)), "58 50") << with386;
  }
}

TEST(Jumps, PairsAfterTheLandingPointStillMerge) {
  test::CodeParts tc;
  CodeBuffer& code = tc.code;
  uint16_t exitJump = code.EmitForwardJump(ccAlways);
  code.ResolveJump(exitJump);
  code.EmitPushAX();
  code.EmitPopAX();
  EXPECT_EQ(HexOf(code.Image()), "EB 01 90");
}

TEST(Jumps, TestVariantsOrTheTruthValueAndPopBeforeJumping) {
  test::CodeParts tc;
  CodeBuffer& code = tc.code;
  code.EmitPushAX();
  uint16_t p = code.EmitTestForwardJump(ccNotEqual);
  EXPECT_EQ(HexOf(code.Image()), "50 0A C0 58 0F 85 90 90");
  EXPECT_EQ(p, 0x108);
}

TEST(Jumps, ResolvingAPositionNoForwardJumpReturnedFails) {
  test::CodeParts tc;
  CodeBuffer& code = tc.code;
  EmitLoad(code, 0x300);
  EXPECT_EQ(CompileErrorOf([&] { code.ResolveJump(code.Here()); }), "unknown jump type");
  EXPECT_EQ(CompileErrorOf([&] { code.ResolveJump(0x102); }), "unknown jump type");
  EXPECT_EQ(CompileErrorOf([&] { code.ResolveJump(code.Here() + 1); }), "unknown jump type");
  tc.options.Option3 = false;
  EXPECT_EQ(CompileErrorOf([&] { code.ResolveJump(code.Here() + 1); }), "unknown jump type");
  EXPECT_EQ(HexOf(code.Image()), "50 A1 00 03");
}

TEST(Jumps, ConditionCodesOutsideTheTablesAreRefused) {
  test::CodeParts tc;
  EXPECT_THROW(tc.code.EmitJumpTo(static_cast<Condition>(7), 0x100), std::out_of_range);
  EXPECT_THROW(tc.code.EmitForwardJump(static_cast<Condition>(7)), std::out_of_range);
  EXPECT_EQ(tc.code.Here(), 0x100);
}

TEST(Jumps, NearJumpIndexFindsTheConditionOfANearOpcode) {
  test::CodeParts tc;
  const std::pair<uint8_t, uint8_t> cases[] = {{0xE9, 0}, {0x84, 1}, {0x8C, 2}, {0x85, 3},
                                               {0x8F, 4}, {0x8D, 5}, {0x8E, 6}};
  for (auto [op, condition] : cases) EXPECT_EQ(NearJumpIndex(tc.report, op), condition) << int(op);
  EXPECT_EQ(CompileErrorOf([&] { NearJumpIndex(tc.report, 0x74); }), "unknown jump type");
}

TEST(Jumps, InvertConditionSwapsThePairs) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 3}, {3, 1}, {2, 5}, {5, 2}, {4, 6}, {6, 4}, {7, 7}};
  for (auto [condition, inverse] : cases)
    EXPECT_EQ(InvertCondition(static_cast<Condition>(condition)), inverse) << int(condition);
}

}  // namespace
}  // namespace q7
