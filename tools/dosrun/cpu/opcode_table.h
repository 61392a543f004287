#pragma once
#include <cstdint>

#include "dosrun/cpu/instruction.h"

namespace dosrun::cpu {

// The operand bytes that follow an opcode.
enum class Operands : uint8_t {
  None,
  ModRm,
  ModRmImm8,
  ModRmImm8Signed,  // sign-extended to a word
  ModRmImm16,
  Imm8,
  Imm8Signed,       // relative jumps, PUSH imm8
  Imm16,
  Imm16Imm8,        // ENTER
  FarPointer,       // offset, then segment
  Group,            // ModRM; the reg field picks the entry in the group table
};

struct OpcodeEntry {
  Handler run = nullptr;  // nullptr: invalid opcode
  Operands operands = Operands::None;
  bool endsBlock = false;
};

// Where an entry was set: the file and line of the call that set it, for
// the opcode map (tools/dosrun/cpu/OPCODES.md).
struct EntryOrigin {
  const char* file = nullptr;
  unsigned line = 0;
};

// The decoder's one table: opcode to handler. Groups (80h-83h, shifts,
// F6h/F7h, FEh/FFh, ...) continue by the ModRM reg field; 0Fh continues by
// the next byte.
struct OpcodeTable {
  OpcodeEntry main[256];
  OpcodeEntry group[256][8];
  OpcodeEntry extended[256];
  // Beside the entries, so that what the decoder reads stays as compact.
  EntryOrigin mainOrigin[256];
  EntryOrigin groupOrigin[256][8];
  EntryOrigin extendedOrigin[256];

  void Set(uint8_t opcode, Handler run, Operands operands, bool endsBlock = false,
           const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    main[opcode] = {run, operands, endsBlock};
    mainOrigin[opcode] = {file, line};
  }
  void SetGroup(uint8_t opcode, uint8_t reg, Handler run, Operands operands, bool endsBlock = false,
                const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    main[opcode].operands = Operands::Group;
    main[opcode].run = nullptr;
    group[opcode][reg] = {run, operands, endsBlock};
    groupOrigin[opcode][reg] = {file, line};
  }
  // The byte after 0Fh.
  void SetExtended(uint8_t opcode, Handler run, Operands operands, bool endsBlock = false,
                   const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    extended[opcode] = {run, operands, endsBlock};
    extendedOrigin[opcode] = {file, line};
  }
};

const OpcodeTable& Opcodes();

// Each file of handlers enters its instructions.
void AddArithmetic(OpcodeTable& table);
void AddDataMoves(OpcodeTable& table);
void AddControlTransfers(OpcodeTable& table);
void AddStringInstructions(OpcodeTable& table);
void AddShiftsAndRotates(OpcodeTable& table);
void AddProcessorControl(OpcodeTable& table);

}  // namespace dosrun::cpu
