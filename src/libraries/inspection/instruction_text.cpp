/*
 * Rewrites Capstone's mnemonic and operands into the names used for 16-bit code. The instruction's
 * bytes are needed as well, since the mnemonic alone does not tell whether an operand-size prefix
 * was there.
 */
#include "libraries/inspection/instruction_text.h"

#include <array>

namespace q7::inspection {
namespace {

constexpr uint8_t kOperandSize = 0x66;

bool IsPrefix(uint8_t byte) {
  constexpr std::array<uint8_t, 11> kPrefixes = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65,
                                                 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  for (uint8_t prefix : kPrefixes) {
    if (byte == prefix) return true;
  }
  return false;
}

// Stops at the first byte that is no prefix, so a 0x66 further on, in an immediate say, does not
// count: 66 98 gives true, B8 66 00 gives false.
bool HasOperandSizePrefix(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (!IsPrefix(byte)) return false;
    if (byte == kOperandSize) return true;
  }
  return false;
}

struct Rename {
  std::string_view capstone;
  std::string_view ours;
};

// Names that stand for the 16-bit forms only without an operand-size prefix.
constexpr std::array<Rename, 4> kSixteenBitForms = {{
    {"cwde", "cbw"}, {"cdq", "cwd"}, {"pushaw", "pusha"}, {"popaw", "popa"},
}};

// AT&T names of the far transfers.
constexpr std::array<Rename, 2> kFarTransfers = {{{"lcall", "call"}, {"ljmp", "jmp"}}};

}  // namespace

std::string InstructionText(std::string_view mnemonic, std::string_view operands,
                            std::span<const uint8_t> bytes) {
  std::string name(mnemonic);
  std::string text(operands);
  if (!HasOperandSizePrefix(bytes)) {
    for (const Rename& rename : kSixteenBitForms) {
      // Compares with the mnemonic as it came in, not with name, so one renaming cannot set off
      // another.
      if (mnemonic == rename.capstone) name = rename.ours;
    }
  }
  for (const Rename& rename : kFarTransfers) {
    if (mnemonic != rename.capstone) continue;
    name = rename.ours;
    // A pointer in memory; "0x5634:0x1200" shows itself far.
    if (text.find('[') != std::string::npos) text = "far " + text;
  }
  if (name == "les" || name == "lds") {
    auto untyped = text.find(", ptr [");
    // Replaces the five characters of ", ptr", so "ax, ptr [bx]" becomes "ax, dword ptr [bx]".
    // Operands that already carry a size do not match and stay as they are.
    if (untyped != std::string::npos) text.replace(untyped, 5, ", dword ptr");
  }
  // An instruction without operands gets no trailing space.
  return text.empty() ? name : name + " " + text;
}

}  // namespace q7::inspection
