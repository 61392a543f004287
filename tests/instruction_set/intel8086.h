#pragma once
// Which decoded instructions an 8086 executes: the later processors added
// opcodes (0F xx, push imm, shifts by imm, enter, ...) and prefixes (66h,
// 67h, FS, GS) that an 8086 does not know.
#include <cstdint>
#include <string>
#include <vector>

namespace q7::test {

struct DecodedInstruction {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
  std::string text;  // "mnemonic operands"
};

// Decodes bytes placed at address as 16-bit x86, all of them; a byte that
// does not decode gives an instruction of that one byte with the text
// "<undecodable>".
std::vector<DecodedInstruction> Decode16(const std::vector<uint8_t>& bytes, uint16_t address);

// True when the 8086 has this instruction: its prefixes and opcode byte
// are all of the 8086's instruction set.
bool Is8086Instruction(const DecodedInstruction& instruction);

// True for a near conditional jump of the 80386, 0F 80 to 0F 8F.
bool IsNearConditionalJump386(const DecodedInstruction& instruction);

}  // namespace q7::test
