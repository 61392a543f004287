#pragma once
#include <cstdint>

#include "dosrun/cpu/instruction.h"
#include "dosrun/cpu/memory.h"

namespace dosrun::cpu {

// The longest instruction the decoder accepts, prefixes included; a longer
// one is an invalid opcode.
inline constexpr uint16_t kLongestInstruction = 15;

// Decodes the instruction at CS:IP. Its bytes wrap at the end of the
// segment as an 8086 fetches them. An opcode the core does not run decodes
// to the invalid-opcode handler.
Instruction Decode(const Memory& memory, uint16_t cs, uint16_t ip);

// Reads again the displacement and immediates of the instruction decoded
// at CS:IP, whose prefixes, opcode and ModRM byte are unchanged: the same
// as decoding it again when a store changed only those fields.
void DecodeOperandFields(const Memory& memory, uint16_t cs, uint16_t ip, Instruction& insn);

}  // namespace dosrun::cpu
