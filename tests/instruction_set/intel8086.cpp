#include "instruction_set/intel8086.h"

#include <capstone/capstone.h>

#include <stdexcept>

namespace q7::test {
namespace {

// Segment overrides, lock and the repeat prefixes: all of the 8086.
bool Is8086Prefix(uint8_t byte) {
  switch (byte) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0xF0: case 0xF2: case 0xF3:
      return true;
    default:
      return false;
  }
}

// Opcode bytes that the 80186 and later added to the one-byte map (0Fh was
// pop cs on the 8086 and opens the two-byte map later; 64h to 67h are the
// FS, GS, operand-size and address-size prefixes).
bool IsLaterOpcode(uint8_t byte) {
  return byte == 0x0F || (byte >= 0x60 && byte <= 0x6F) || byte == 0xC0 || byte == 0xC1 ||
         byte == 0xC8 || byte == 0xC9;
}

}  // namespace

std::vector<DecodedInstruction> Decode16(const std::vector<uint8_t>& bytes, uint16_t address) {
  csh handle = 0;
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle) != CS_ERR_OK) throw std::runtime_error("capstone unavailable");
  std::vector<DecodedInstruction> result;
  cs_insn* insn = cs_malloc(handle);
  const uint8_t* code = bytes.data();
  size_t size = bytes.size();
  uint64_t at = address;
  while (size > 0) {
    if (cs_disasm_iter(handle, &code, &size, &at, insn)) {
      std::string text = insn->mnemonic;
      if (insn->op_str[0] != '\0') text += std::string(" ") + insn->op_str;
      result.push_back({static_cast<uint16_t>(insn->address),
                        std::vector<uint8_t>(insn->bytes, insn->bytes + insn->size), text});
    } else {
      result.push_back({static_cast<uint16_t>(at), {*code}, "<undecodable>"});
      ++code;
      --size;
      ++at;
    }
  }
  cs_free(insn, 1);
  cs_close(&handle);
  return result;
}

bool Is8086Instruction(const DecodedInstruction& instruction) {
  if (instruction.text == "<undecodable>") return false;
  for (uint8_t byte : instruction.bytes) {
    if (Is8086Prefix(byte)) continue;
    return !IsLaterOpcode(byte);
  }
  return false;  // prefixes alone
}

bool IsNearConditionalJump386(const DecodedInstruction& instruction) {
  const auto& b = instruction.bytes;
  return b.size() >= 2 && b[0] == 0x0F && (b[1] & 0xF0) == 0x80;
}

}  // namespace q7::test
