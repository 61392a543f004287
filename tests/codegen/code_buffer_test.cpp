/*
 * Checks the buffer that collects 16-bit x86 code: plain emission, the merging of adjacent push
 * and pop, patching, size limits and writing the image to disk. The table tests run each row on
 * its own buffer and compare the image as hex text, some also as disassembly, so a wrong byte
 * shows up both as data and as an instruction. Addresses in the expectations count from the load
 * address 0x100, except where a test makes a buffer that starts at 0.
 */
#include "codegen/code_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "codegen/byte_sequences.h"
#include "codegen/disassembly.h"
#include "diagnostics/report.h"
#include "platform/files.h"
#include "codegen/code_parts.h"
#include "support/test_support.h"

namespace q7 {
namespace {

using test::CompileErrorOf;
using test::DisassembleFrom;
using test::Hex;
using test::HexOf;
using test::Texts;

// GoogleTest builds a new fixture for each test, so every test starts with an empty buffer and its
// own options.
class CodeBufferTest : public ::testing::Test {
 protected:
  test::CodeParts tc;
  CodeBuffer& code() { return tc.code; }
};

TEST_F(CodeBufferTest, StartsEmptyAtTheLoadAddress) {
  EXPECT_EQ(code().Base(), 0x100);
  EXPECT_EQ(code().Limit(), 0xFFFF);
  EXPECT_EQ(code().Here(), 0x100);
  EXPECT_TRUE(code().Image().empty());
  EXPECT_EQ(code().CallCount(), 0u);
}

// One row: emit runs on a fresh buffer, and bytes is the whole image expected, written as HexOf
// prints it.
struct EmitCase {
  const char* name;
  std::function<void(CodeBuffer&)> emit;
  const char* bytes;
};

TEST_F(CodeBufferTest, EmitOperationsAppendTheirBytes) {
  // The raw bytes row captures this array by reference, so it has to outlive the loop that calls
  // the lambdas.
  const uint8_t raw[] = {0xCD, 0x21};
  const EmitCase cases[] = {
      {"byte", [](CodeBuffer& c) { c.EmitByte(0xC3); }, "C3"},
      {"word is little-endian", [](CodeBuffer& c) { c.EmitWord(0x1234); }, "34 12"},
      {"zero-terminated string", [](CodeBuffer& c) { c.EmitZString("ab"); }, "61 62 00"},
      {"empty string is one 0", [](CodeBuffer& c) { c.EmitZString(""); }, "00"},
      {"fill", [](CodeBuffer& c) { c.EmitFill(0x90, 3); }, "90 90 90"},
      {"fill of 0 emits nothing", [](CodeBuffer& c) { c.EmitFill(0x90, 0); }, ""},
      {"raw bytes", [&raw](CodeBuffer& c) { c.EmitBytes(raw, 2); }, "CD 21"},
      {"no prefix for an unconditional jump", [](CodeBuffer& c) { c.EmitJumpPrefix(ccAlways); }, ""},
      {"prefix for a conditional jump", [](CodeBuffer& c) { c.EmitJumpPrefix(ccLessEqual); }, "0F"},
      {"hex in either case", [](CodeBuffer& c) { c.EmitHex("0aC0"); }, "0A C0"},
      {"other opcodes pass the peephole plainly", [](CodeBuffer& c) { c.EmitStackOp(op::Cld); }, "FC"},
  };
  for (const auto& c : cases) {
    test::CodeParts fresh;
    c.emit(fresh.code);
    EXPECT_EQ(HexOf(fresh.code.Image()), c.bytes) << c.name;
    // Here must advance by exactly the bytes emitted: after "34 12" it is 0x102.
    EXPECT_EQ(fresh.code.Here(), 0x100 + Hex(c.bytes).size()) << c.name;
  }
}

struct SequenceCase {
  std::string_view sequence;
  std::vector<uint8_t> operand;  // emitted after the sequence
  const char* bytes;
  std::vector<std::string> decoded;
};

// The placeholders carry a zero displacement, which counts from the end of the instruction: three
// bytes at 0x100 therefore decode as a target of 0x103.
TEST_F(CodeBufferTest, NamedSequencesAreTheInstructionsTheyName) {
  const SequenceCase cases[] = {
      {seq::PopReturnAddress, {}, "8F 46 FE", {"pop word ptr [bp - 2]"}},
      {seq::JumpThroughReturnSlot, {}, "FF 66 FE", {"jmp word ptr [bp - 2]"}},
      {seq::SubBpImm8, {0x06}, "83 ED 06", {"sub bp, 6"}},
      {seq::AddBpImm8, {0x06}, "83 C5 06", {"add bp, 6"}},
      {seq::SubBpImm16, {0x80, 0x00}, "81 ED 80 00", {"sub bp, 0x80"}},
      {seq::TestAL, {}, "0A C0", {"or al, al"}},
      {seq::CallPlaceholder, {}, "E8 00 00", {"call 0x103"}},
      {seq::JumpPlaceholder, {}, "E9 00 00", {"jmp 0x103"}},
      {seq::TerminateProgram, {}, "B8 00 4C CD 21", {"mov ax, 0x4c00", "int 0x21"}},
  };
  for (const auto& c : cases) {
    test::CodeParts fresh;
    CodeBuffer& buffer = fresh.code;
    buffer.EmitHex(c.sequence);
    // Sequences that end before their immediate need the operand to form a whole instruction; for
    // the others the vector is empty and this adds nothing.
    buffer.EmitBytes(c.operand.data(), c.operand.size());
    EXPECT_EQ(HexOf(buffer.Image()), c.bytes) << c.sequence;
    EXPECT_EQ(Texts(DisassembleFrom(buffer, 0x100)), c.decoded) << c.sequence;
  }
}

// Covers an odd number of digits, a character that is not a hex digit, and empty text. The last
// check shows that a refused text leaves no bytes behind, not even the valid pair 8F.
TEST_F(CodeBufferTest, MalformedHexTextIsRefused) {
  EXPECT_THROW(code().EmitHex("8F4"), std::invalid_argument);
  EXPECT_THROW(code().EmitHex("G0"), std::invalid_argument);
  EXPECT_THROW(code().EmitHex(""), std::invalid_argument);
  EXPECT_EQ(code().Here(), 0x100);
}

// As in the other tables, but emit also gets the options, so that a row can switch O in the middle
// of its sequence.
struct PeepholeCase {
  const char* name;
  std::function<void(Options&, CodeBuffer&)> emit;
  const char* bytes;
  std::vector<std::string> decoded;
};

// A merge needs a push and a pop directly after one another, with no label or other byte between.
// The same register cancels out to nothing, while two registers become a mov, which is two bytes
// like the pair it replaces. O counts when the first of the two is emitted: switching it off
// afterwards does not stop the merge.
TEST(CodeBufferPeephole, OutcomeTable) {
  const PeepholeCase cases[] = {
      {"push ax, pop ax: the push is deleted", [](Options&, CodeBuffer& c) { c.EmitPushAX(); c.EmitPopAX(); }, "", {}},
      {"pop ax, push ax: the pop is deleted", [](Options&, CodeBuffer& c) { c.EmitPopAX(); c.EmitPushAX(); }, "", {}},
      {"push ax, pop bx becomes mov bx, ax",
       [](Options&, CodeBuffer& c) { c.EmitStackOp(0x50); c.EmitStackOp(0x5B); }, "8B D8", {"mov bx, ax"}},
      {"push si, pop di becomes mov di, si",
       [](Options&, CodeBuffer& c) { c.EmitStackOp(0x56); c.EmitStackOp(0x5F); }, "8B FE", {"mov di, si"}},
      {"pop ax, push cx stay", [](Options&, CodeBuffer& c) { c.EmitPopAX(); c.EmitStackOp(0x51); }, "58 51",
       {"pop ax", "push cx"}},
      {"a label between them blocks the merge",
       [](Options&, CodeBuffer& c) { c.EmitPushAX(); c.MarkLabel(); c.EmitPopAX(); }, "50 58", {"push ax", "pop ax"}},
      {"a label before the pair does not",
       [](Options&, CodeBuffer& c) { c.MarkLabel(); c.EmitPushAX(); c.EmitPopAX(); }, "", {}},
      {"any byte between them blocks the merge",
       [](Options&, CodeBuffer& c) { c.EmitPushAX(); c.EmitByte(0x90); c.EmitPopAX(); }, "50 90 58",
       {"push ax", "nop", "pop ax"}},
      {"$O off from the start",
       [](Options& options, CodeBuffer& c) { options.O = false; c.EmitPushAX(); c.EmitPopAX(); }, "50 58",
       {"push ax", "pop ax"}},
      {"$O switched off between them still merges",
       [](Options& options, CodeBuffer& c) { c.EmitPushAX(); options.O = false; c.EmitPopAX(); }, "", {}},
      {"$O off, then a plain opcode between them",
       [](Options& options, CodeBuffer& c) {
         // The push was emitted with O still on, but the exchange now stands between it and the
         // pop, so all three bytes stay.
         c.EmitPushAX();
         options.O = false;
         c.EmitStackOp(op::XchgAXCX);
         c.EmitPopAX();
       },
       "50 91 58", {"push ax", "xchg ax, cx", "pop ax"}},
      {"the mov of a merge is not merged again",
       [](Options&, CodeBuffer& c) { c.EmitPushAX(); c.EmitStackOp(0x5B); c.EmitPopAX(); }, "8B D8 58",
       {"mov bx, ax", "pop ax"}},
      {"only the adjacent pair merges",
       [](Options&, CodeBuffer& c) { c.EmitPushAX(); c.EmitPushAX(); c.EmitPopAX(); }, "50", {"push ax"}},
      {"after a merge nothing is remembered",
       [](Options&, CodeBuffer& c) { c.EmitPopAX(); c.EmitPushAX(); c.EmitPushAX(); }, "50", {"push ax"}},
  };
  for (const auto& c : cases) {
    // Rows change the options, so each needs its own set as well as its own buffer.
    test::CodeParts fresh;
    CodeBuffer& buffer = fresh.code;
    c.emit(fresh.options, buffer);
    EXPECT_EQ(HexOf(buffer.Image()), c.bytes) << c.name;
    EXPECT_EQ(buffer.Here(), 0x100 + Hex(c.bytes).size()) << c.name;
    EXPECT_EQ(Texts(DisassembleFrom(buffer, 0x100)), c.decoded) << c.name;
  }
}

TEST_F(CodeBufferTest, MarkLabelDeliversHere) {
  code().EmitFill(0x90, 5);
  // Five bytes fill 0x100 to 0x104, so the label lies at 0x105 and marking it emits nothing.
  EXPECT_EQ(code().MarkLabel(), 0x105);
  EXPECT_EQ(code().Here(), 0x105);
}

TEST_F(CodeBufferTest, PatchesOverwriteInPlace) {
  code().EmitHex(seq::CallPlaceholder);
  code().EmitPushAX();
  // The call's opcode is at 0x100 and its displacement at 0x101; the word goes in low byte first.
  code().PatchWord(0x101, 0xBEEF);
  EXPECT_EQ(code().ByteAt(0x101), 0xEF);
  EXPECT_EQ(code().ByteAt(0x102), 0xBE);
  code().PatchByte(0x100, 0xE9);
  // Three bytes of call and one of push: patching does not move the end.
  EXPECT_EQ(code().Here(), 0x104);
  // The patch leaves the remembered push alone: it still merges.
  code().EmitPopAX();
  EXPECT_EQ(HexOf(code().Image()), "E9 EF BE");
}

TEST_F(CodeBufferTest, PatchesOutsideTheEmittedCodeAreRefused) {
  code().EmitWord(0);
  // Only 0x100 and 0x101 are emitted. 0x102 is just past them, a word at 0x101 would reach into
  // 0x102, and 0xFF lies below the base.
  EXPECT_THROW(code().PatchByte(0x102, 1), std::out_of_range);
  EXPECT_THROW(code().PatchWord(0x101, 1), std::out_of_range);
  EXPECT_THROW(code().ByteAt(0xFF), std::out_of_range);
  EXPECT_EQ(HexOf(code().Image()), "00 00");
}

TEST_F(CodeBufferTest, ProgramBufferHoldsExactly65279Bytes) {
  // 0x100 + 0xFEFF = 0xFFFF: the limit is exclusive, so the last usable byte is at 0xFFFE.
  code().EmitFill(0xAA, 0xFEFF);
  EXPECT_EQ(code().Here(), 0xFFFF);
  EXPECT_EQ(CompileErrorOf([&] { code().EmitByte(0x90); }), "code is too big");
  // The push takes a path of its own through the buffer, so its limit is checked separately.
  EXPECT_EQ(CompileErrorOf([&] { code().EmitPushAX(); }), "code is too big");
  EXPECT_EQ(code().Here(), 0xFFFF);
  EXPECT_EQ(code().ByteAt(0xFFFE), 0xAA);
}

TEST_F(CodeBufferTest, InlineScratchCountsFromZeroUpTo1024Bytes) {
  auto scratch = tc.code.InlineScratch();
  EXPECT_EQ(scratch->Here(), 0);
  // 1023 + 1 bytes fill the scratch buffer exactly, with C3 as a marker in the last place.
  scratch->EmitFill(0x90, 1023);
  scratch->EmitByte(0xC3);
  EXPECT_EQ(scratch->Here(), 1024);
  EXPECT_EQ(CompileErrorOf([&] { scratch->EmitWord(0); }), "code is too big");
  // The size and the marker show that the refused word neither grew the image nor overwrote its
  // end.
  std::vector<uint8_t> image = scratch->Image();
  ASSERT_EQ(image.size(), 1024u);
  EXPECT_EQ(image.back(), 0xC3);
}

TEST_F(CodeBufferTest, MergeThatGrowsAtTheLimitStopsWithTooBig) {
  // Starts at 0 with room for two bytes, which the nop and the push use up.
  CodeBuffer small(tc.options, tc.heap, tc.report, 0, 2);
  small.EmitByte(0x90);
  small.EmitPushAX();
  // Merging would replace the one-byte push by the two-byte mov bx, ax, making 1 + 2 = 3 bytes,
  // one more than fits.
  EXPECT_EQ(CompileErrorOf([&] { small.EmitStackOp(0x5B); }), "code is too big");
  EXPECT_EQ(small.Here(), 2);
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
  // cannot be opened reads as empty.
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CodeBufferTest, WrittenImageWritesTheImageFromBase) {
  test::ScratchDir dir;
  code().EmitHex(seq::TerminateProgram);
  auto target = dir.path() / "HELLO.COM";
  // An assertion rather than an expectation: without a written file the comparison below would
  // mean nothing.
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), code().Image()));
  EXPECT_EQ(HexOf(ReadAll(target)), "B8 00 4C CD 21");
}

TEST_F(CodeBufferTest, WrittenImageOfAnEmptyBufferCreatesAnEmptyFile) {
  test::ScratchDir dir;
  auto target = dir.path() / "EMPTY.COM";
  // An empty image still counts as a successful write and must leave a file of length 0.
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), code().Image()));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST_F(CodeBufferTest, WrittenImageReportsFailureAndLeavesNoFile) {
  test::ScratchDir dir;
  code().EmitByte(0xC3);
  // The directory is never created, so the write has to fail, and it must say so by returning
  // false.
  auto target = dir.path() / "missing" / "X.COM";
  EXPECT_FALSE(platform::WriteFileAtomically(target.string(), code().Image()));
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace q7
