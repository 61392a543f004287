#include "libraries/inspection/disassembler.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "q7lib/library_image.h"
#include "q7lib/link_frame.h"

namespace q7lib {
namespace {

using test::Hex;

std::vector<std::string> Texts(const std::vector<InstructionLine>& lines) {
  std::vector<std::string> texts;
  for (const InstructionLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(Disassembler, DecodesAtTheGivenAddressesWithEachInstructionsBytes) {
  const Disassembler disassembler;
  // The parameter store of a one-parameter routine, then a short jump back.
  const auto lines = disassembler.Decode(Hex("89 46 00 58 EB FA"), 0x0112);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"mov word ptr [bp], ax", "pop ax", "jmp 0x112"}));
  EXPECT_EQ(lines[0].address, 0x0112);
  EXPECT_EQ(lines[1].address, 0x0115);
  EXPECT_EQ(lines[2].address, 0x0116);
  EXPECT_EQ(lines[0].bytes, Hex("89 46 00"));
  EXPECT_EQ(lines[2].bytes, Hex("EB FA"));
}

TEST(Disassembler, ShowsBytesThatDoNotDecodeOneAtATimeAndGoesOn) {
  const Disassembler disassembler;
  // FF /7 is no instruction; B8 at the end lacks its immediate.
  const auto lines = disassembler.Decode(Hex("FF FF 90 B8"), 0x0200);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"db 0xff", "db 0xff", "nop", "db 0xb8"}));
  EXPECT_EQ(lines.back().address, 0x0203);
  EXPECT_EQ(lines.back().bytes, Hex("B8"));
}

// The 8086's mnemonic of every one-byte opcode (the 80186's for 60h-6Fh,
// C0h, C1h, C8h and C9h, which the runner runs), decoded with zeros after
// it; a group opcode shows its reg 0. Null: a prefix, a coprocessor escape,
// or no instruction of these processors.
constexpr const char* kMnemonics[256] = {
    // 00
    "add", "add", "add", "add", "add", "add", "push", "pop", "or", "or", "or", "or", "or", "or", "push", nullptr,
    // 10
    "adc", "adc", "adc", "adc", "adc", "adc", "push", "pop", "sbb", "sbb", "sbb", "sbb", "sbb", "sbb", "push", "pop",
    // 20
    "and", "and", "and", "and", "and", "and", nullptr, "daa", "sub", "sub", "sub", "sub", "sub", "sub", nullptr, "das",
    // 30
    "xor", "xor", "xor", "xor", "xor", "xor", nullptr, "aaa", "cmp", "cmp", "cmp", "cmp", "cmp", "cmp", nullptr, "aas",
    // 40
    "inc", "inc", "inc", "inc", "inc", "inc", "inc", "inc", "dec", "dec", "dec", "dec", "dec", "dec", "dec", "dec",
    // 50
    "push", "push", "push", "push", "push", "push", "push", "push", "pop", "pop", "pop", "pop", "pop", "pop", "pop", "pop",
    // 60
    "pusha", "popa", "bound", nullptr, nullptr, nullptr, nullptr, nullptr,
    "push", "imul", "push", "imul", "insb", "insw", "outsb", "outsw",
    // 70
    "jo", "jno", "jb", "jae", "je", "jne", "jbe", "ja", "js", "jns", "jp", "jnp", "jl", "jge", "jle", "jg",
    // 80
    "add", "add", "add", "add", "test", "test", "xchg", "xchg", "mov", "mov", "mov", "mov", "mov", "lea", "mov", "pop",
    // 90
    "nop", "xchg", "xchg", "xchg", "xchg", "xchg", "xchg", "xchg",
    "cbw", "cwd", "call", "wait", "pushf", "popf", "sahf", "lahf",
    // A0
    "mov", "mov", "mov", "mov", "movsb", "movsw", "cmpsb", "cmpsw",
    "test", "test", "stosb", "stosw", "lodsb", "lodsw", "scasb", "scasw",
    // B0
    "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov", "mov",
    // C0
    "rol", "rol", "ret", "ret", "les", "lds", "mov", "mov", "enter", "leave", "retf", "retf", "int3", "int", "into", "iret",
    // D0
    "rol", "rol", "rol", "rol", "aam", "aad", "salc", "xlatb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // E0
    "loopne", "loope", "loop", "jcxz", "in", "in", "out", "out", "call", "jmp", "jmp", "jmp", "in", "in", "out", "out",
    // F0
    nullptr, nullptr, nullptr, nullptr, "hlt", "cmc", "test", "test", "clc", "stc", "cli", "sti", "cld", "std", "inc", "inc",
};

TEST(Disassembler, NamesEveryOneByteOpcodeAsThe8086Does) {
  const Disassembler disassembler;
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (kMnemonics[opcode] == nullptr) continue;
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(opcode), 0, 0, 0, 0, 0};
    std::string text = disassembler.Decode(bytes, 0x0100).front().text;
    EXPECT_EQ(text.substr(0, text.find(' ')), kMnemonics[opcode]) << std::hex << opcode << ": " << text;
  }
}

// The whole text where the name alone does not tell the 16-bit form.
TEST(Disassembler, ShowsTheSixteenBitFormsInFull) {
  const Disassembler disassembler;
  const std::pair<const char*, const char*> rows[] = {
      {"98", "cbw"},
      {"99", "cwd"},
      {"66 98", "cwde"},
      {"66 99", "cdq"},
      {"2E 99", "cwd"},
      {"9A 00 12 34 56", "call 0x5634:0x1200"},
      {"EA 00 12 34 56", "jmp 0x5634:0x1200"},
      {"FF 1E 00 12", "call far [0x1200]"},
      {"FF 2F", "jmp far [bx]"},
      {"C4 07", "les ax, dword ptr [bx]"},
      {"C5 36 00 12", "lds si, dword ptr [0x1200]"},
  };
  for (const auto& [bytes, text] : rows) {
    const auto lines = disassembler.Decode(Hex(bytes), 0x0100);
    ASSERT_EQ(lines.size(), 1u) << bytes;
    EXPECT_EQ(lines[0].text, text) << bytes;
  }
}

TEST(Disassembler, EmptyCodeGivesNoLine) { EXPECT_TRUE(Disassembler().Decode({}, 0x0100).empty()); }

struct FrameCase {
  const char* name;
  uint8_t paramBytes;
  const char* entry;
  const char* exit;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class LinkFrameBytes : public testing::TestWithParam<FrameCase> {};

TEST_P(LinkFrameBytes, AreTheDynamicSubroutineFrame) {
  const FrameCase& c = GetParam();
  const LinkFrame frame = FrameFor(c.paramBytes);
  EXPECT_EQ(frame.entry, Hex(c.entry));
  EXPECT_EQ(frame.exit, Hex(c.exit));
}

INSTANTIATE_TEST_SUITE_P(ByParameterBytes, LinkFrameBytes,
                         testing::Values(FrameCase{"NoParameters", 0, "8F 46 FE 83 ED 02", "83 C5 02 FF 66 FE"},
                                         FrameCase{"FourBytes", 4, "8F 46 FE 83 ED 06", "83 C5 06 FF 66 FE"},
                                         FrameCase{"LargestByteImmediate", 125, "8F 46 FE 83 ED 7F",
                                                   "83 C5 7F FF 66 FE"},
                                         // From 128 on the byte immediate would be negative: word forms.
                                         FrameCase{"SmallestWordImmediate", 126, "8F 46 FE 81 ED 80 00",
                                                   "81 ED 80 FF FF 66 FE"},
                                         FrameCase{"LargestFrame", 255, "8F 46 FE 81 ED 01 01",
                                                   "81 ED FF FE FF 66 FE"}),
                         q7::test::CaseName());

TEST(HowLinked, TellsWhenACallCopiesTheCodeInPlace) {
  EXPECT_EQ(HowLinked(FrameFor(0), 6, 0),
            "$S below 6: calls one shared copy in this frame, 18 bytes; $S 6 or more: copies the 6 bytes in "
            "place (default $S 10)");
  EXPECT_EQ(HowLinked(FrameFor(0), 0, 0), "a call adds no code at all");
  // A routine with parameters needs its frame: never copied in place.
  EXPECT_EQ(HowLinked(FrameFor(2), 6, 2), "every call calls one shared copy in this frame, 18 bytes");
  EXPECT_EQ(HowLinked(FrameFor(126), 0, 126), "every call calls one shared copy in this frame, 14 bytes");
}

}  // namespace
}  // namespace q7lib
