#pragma once
#include <cstdint>

#include "codegen/byte_sequences.h"
#include "codegen/code_buffer.h"

// The instruction forms the statements and expressions emit, by name: the
// parser says what it wants (load a frame slot, store into a global, the
// start-up code) and never spells an opcode; the encodings live here and
// in byte_sequences.h. Pushes and pops go through the code buffer's own
// stack operations, so that its peephole sees them.
namespace q7 {

// mov ax, value; xor ax, ax for 0.
inline void EmitSetAX(CodeBuffer& code, uint16_t value) {
  if (value == 0) {
    code.EmitHex(seq::ZeroAX);
  } else {
    code.EmitByte(op::MovAXImm16);
    code.EmitWord(value);
  }
}

// mov ax, imm16 with the immediate still to be patched; returns its address.
inline uint16_t EmitSetAXPlaceholder(CodeBuffer& code) {
  code.EmitByte(op::MovAXImm16);
  const uint16_t at = code.Here();
  code.EmitWord(0);
  return at;
}

// mov ax, [address]
inline void EmitLoadGlobal(CodeBuffer& code, uint16_t address) {
  code.EmitByte(op::LoadAXFrom);
  code.EmitWord(address);
}

// mov [address], ax
inline void EmitStoreGlobal(CodeBuffer& code, uint16_t address) {
  code.EmitByte(op::StoreAXAt);
  code.EmitWord(address);
}

// add ax, value (always the word form: the value may be patched later).
inline void EmitAddAX(CodeBuffer& code, uint16_t value) {
  code.EmitByte(op::AddAXImm16);
  code.EmitWord(value);
}

// call $+3; pop ax: AX holds the address of the pop, which is returned, so
// that code copied anywhere finds what follows it.
uint16_t EmitLoadOwnAddress(CodeBuffer& code);

// mov ax, [bp+displacement], the byte form where it reaches.
void EmitLoadFrameSlot(CodeBuffer& code, uint16_t displacement);
// mov ax, bp; add ax, displacement (none for 0): the slot's address.
void EmitFrameSlotAddress(CodeBuffer& code, uint16_t displacement);
// mov [bp+displacement], ax, the byte form where it reaches.
void EmitStoreFrameSlot(CodeBuffer& code, uint16_t displacement);
// mov [bp+displacement], ax, always the word form (a counter's slot).
void EmitStoreFrameSlotWide(CodeBuffer& code, uint16_t displacement);
// mov word/byte [bp+displacement], value; returns where the value starts.
uint16_t EmitStoreImmediateInFrameSlot(CodeBuffer& code, bool word, uint16_t displacement, uint16_t value);
// mov word/byte [address], value; returns where the value starts.
uint16_t EmitStoreImmediateAt(CodeBuffer& code, bool word, uint16_t address, uint16_t value);

// The subroutine frames: the return address popped into its slot below the
// frame (a dynamic frame) or into a static slot, and the jump back through it.
void EmitPopReturnAddress(CodeBuffer& code);
void EmitJumpThroughReturnSlot(CodeBuffer& code);
void EmitPopReturnAddressTo(CodeBuffer& code, uint16_t slot);
void EmitJumpThroughSlot(CodeBuffer& code, uint16_t slot);
// count bytes that run as nops (a static frame's room).
void EmitNops(CodeBuffer& code, uint16_t count);

// jmp rel16 whose displacement is patched later; returns the address just
// past it (what PatchRel16 takes).
uint16_t EmitJumpPlaceholder(CodeBuffer& code);

// The .COM start-up: cld, pop the 0000h DOS leaves, both stacks, then main,
// called and followed by the exit (or jumped to with the PSP's INT 20h as
// its return). Returns the address just past the displacement to patch.
uint16_t EmitProgramStartup(CodeBuffer& code, uint16_t returnStackTop, uint16_t dataStackTop, bool jumpToMain);

// The registers of the counted loops: CX counts a cycle, SI walks a for's
// table of values.
void EmitPushSI(CodeBuffer& code);
void EmitPopSI(CodeBuffer& code);
void EmitPopCX(CodeBuffer& code);
void EmitXchgAXCX(CodeBuffer& code);
// mov si, ax
void EmitSetSIFromAX(CodeBuffer& code);
// lodsw: the next value of the table
void EmitLoadNextWord(CodeBuffer& code);
// cmp si, value
void EmitCompareSI(CodeBuffer& code, uint16_t value);
// loop back by the signed byte displacement (the caller checks the reach).
void EmitLoopBack(CodeBuffer& code, int8_t displacement);

}  // namespace q7
