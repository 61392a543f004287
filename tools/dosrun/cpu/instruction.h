#pragma once
#include <cstdint>

#include "dosrun/cpu/cpu_state.h"

namespace dosrun::cpu {

class Cpu;
struct Instruction;
using Handler = void (*)(Cpu& cpu, const Instruction& insn);

// Where a ModRM memory operand's offset comes from: the eight r/m forms,
// or a plain 16-bit displacement.
enum class AddressBase : uint8_t { BxSi, BxDi, BpSi, BpDi, Si, Di, Bp, Bx, None };

// One instruction decoded once: its handler and every operand field it
// needs, so that running it again reads no instruction bytes.
struct Instruction {
  Handler run = nullptr;
  uint8_t length = 0;   // prefixes included
  uint8_t opcode = 0;   // the byte after 0Fh for two-byte opcodes
  uint8_t mod = 0;
  uint8_t reg = 0;      // ModRM reg field, or the register an opcode names
  uint8_t rm = 0;
  uint8_t segment = 0;  // for memory operands: the default or the override
  uint8_t rep = 0;      // 0, or the F2h/F3h prefix
  bool segmentOverride = false;
  bool endsBlock = false;  // may change CS:IP other than by falling through
  AddressBase base = AddressBase::None;
  // The registers whose sum with disp is the memory offset, or kNoRegister.
  uint8_t baseA = kNoRegister;
  uint8_t baseB = kNoRegister;
  uint16_t disp = 0;
  uint16_t imm = 0;
  uint16_t imm2 = 0;    // the segment of a far pointer, ENTER's level
  // Where the displacement and immediates start, from the first byte, and
  // how the immediates are laid out (an Operands value), so that a store
  // into them alone can be followed without decoding the instruction again.
  uint8_t operandStart = 0;
  uint8_t operandLayout = 0;

  bool IsRegister() const { return mod == 3; }
};

}  // namespace dosrun::cpu
