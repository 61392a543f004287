/*
 * Appends 16-bit x86 instructions to a CodeBuffer, each at the current end of the code, so the
 * order of calls is the order in which the program runs. State lives in the buffer alone. Where an
 * operand may be filled in later, the function returns an address: the operand's own start for
 * immediates, the byte past the displacement for jumps and calls. Frame slots are addressed off
 * BP, and displacements are 16-bit values that wrap, so 0xFFFE means bp-2.
 */
#include "codegen/emitters.h"

namespace q7 {

uint16_t EmitLoadOwnAddress(CodeBuffer& code) {
  code.EmitHex(seq::LoadOwnAddress);
  // The pop is one byte and was emitted last, so its address is one below Here(); that is also the
  // value the call pushes at run time.
  return static_cast<uint16_t>(code.Here() - 1);
}

void EmitLoadFrameSlot(CodeBuffer& code, uint16_t displacement) {
  if (FitsSignedByte(displacement)) {
    code.EmitHex(seq::LoadAXBpDisp8);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitHex(seq::LoadAXBpDisp16);
    code.EmitWord(displacement);
  }
}

void EmitFrameSlotAddress(CodeBuffer& code, uint16_t displacement) {
  code.EmitHex(seq::MovAXBP);
  // Adding 0xFFFE wraps to bp-2, so slots below BP need no subtract form.
  if (displacement != 0) EmitAddAX(code, displacement);
}

void EmitStoreFrameSlot(CodeBuffer& code, uint16_t displacement) {
  if (FitsSignedByte(displacement)) {
    code.EmitHex(seq::StoreAXBpDisp8);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    EmitStoreFrameSlotWide(code, displacement);
  }
}

void EmitStoreFrameSlotWide(CodeBuffer& code, uint16_t displacement) {
  // The length is the same for every displacement, even one that would fit a byte.
  code.EmitHex(seq::StoreAXBpDisp16);
  code.EmitWord(displacement);
}

namespace {

// The immediate of a store, a word or a byte; returns where it starts.
uint16_t EmitImmediate(CodeBuffer& code, bool word, uint16_t value) {
  // Taken before emitting, so a later patch lands on the value's low byte. As a byte, 0x1234 is
  // stored as 0x34.
  const uint16_t at = code.Here();
  if (word) code.EmitWord(value);
  else code.EmitByte(static_cast<uint8_t>(value));
  return at;
}

}  // namespace

uint16_t EmitStoreImmediateInFrameSlot(CodeBuffer& code, bool word, uint16_t displacement, uint16_t value) {
  // The cast restores the sign: 0xFFFE is tested as -2 and takes the byte form as FE, where the
  // unsigned 65534 would need a word.
  if (FitsSignedByte(static_cast<int16_t>(displacement))) {
    code.EmitHex(word ? seq::StoreWordBpDisp8 : seq::StoreByteBpDisp8);
    code.EmitByte(static_cast<uint8_t>(displacement));
  } else {
    code.EmitHex(word ? seq::StoreWordBpDisp16 : seq::StoreByteBpDisp16);
    code.EmitWord(displacement);
  }
  return EmitImmediate(code, word, value);
}

uint16_t EmitStoreImmediateAt(CodeBuffer& code, bool word, uint16_t address, uint16_t value) {
  code.EmitHex(word ? seq::StoreWordAt : seq::StoreByteAt);
  code.EmitWord(address);
  return EmitImmediate(code, word, value);
}

// Expects the return address on top of the stack, so it has to run before the body pushes or pops
// anything.
void EmitPopReturnAddress(CodeBuffer& code) { code.EmitHex(seq::PopReturnAddress); }
void EmitJumpThroughReturnSlot(CodeBuffer& code) { code.EmitHex(seq::JumpThroughReturnSlot); }

void EmitPopReturnAddressTo(CodeBuffer& code, uint16_t slot) {
  code.EmitHex(seq::PopWordAt);
  code.EmitWord(slot);
}

void EmitJumpThroughSlot(CodeBuffer& code, uint16_t slot) {
  code.EmitHex(seq::JumpThroughWordAt);
  code.EmitWord(slot);
}

void EmitNops(CodeBuffer& code, uint16_t count) { code.EmitFill(op::Nop, count); }

uint16_t EmitJumpPlaceholder(CodeBuffer& code) {
  code.EmitHex(seq::JumpPlaceholder);
  return code.Here();
}

uint16_t EmitProgramStartup(CodeBuffer& code, uint16_t returnStackTop, uint16_t dataStackTop, bool jumpToMain) {
  code.EmitStackOp(op::Cld);
  // Must come before SP is reloaded, while the stack is still the one DOS set up; AX keeps this
  // zero until the push below.
  code.EmitPopAX();  // the 0000h DOS leaves on the stack
  code.EmitByte(op::MovBPImm16);
  code.EmitWord(returnStackTop);
  code.EmitByte(op::MovSPImm16);  // the data stack below the return stack
  code.EmitWord(dataStackTop);
  if (jumpToMain) {
    code.EmitPushAX();  // main returns to the PSP's INT 20h
    return EmitJumpPlaceholder(code);
  }
  // Kept before the exit code is emitted, since Here() moves past the call.
  const uint16_t patch = code.EmitCallPlaceholder();
  code.EmitHex(seq::TerminateProgram);
  return patch;
}

void EmitPushSI(CodeBuffer& code) { code.EmitStackOp(op::PushSI); }
void EmitPopSI(CodeBuffer& code) { code.EmitStackOp(op::PopSI); }
void EmitPopCX(CodeBuffer& code) { code.EmitStackOp(op::PopCX); }
void EmitXchgAXCX(CodeBuffer& code) { code.EmitStackOp(op::XchgAXCX); }
void EmitSetSIFromAX(CodeBuffer& code) { code.EmitHex(seq::MovSIAX); }
void EmitLoadNextWord(CodeBuffer& code) { code.EmitByte(op::Lodsw); }

void EmitCompareSI(CodeBuffer& code, uint16_t value) {
  code.EmitHex(seq::CompareSIImm16);
  code.EmitWord(value);
}

void EmitLoopBack(CodeBuffer& code, int8_t displacement) {
  // The CPU decrements CX first and counts from the byte after this two-byte instruction: from
  // 0x130 back to 0x120 is 0x120 - 0x132 = -18, stored as EE. Entering with CX at 0 gives 65536
  // rounds.
  code.EmitByte(op::LoopRel8);
  code.EmitByte(static_cast<uint8_t>(displacement));
}

}  // namespace q7
