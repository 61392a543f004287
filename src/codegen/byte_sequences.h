#pragma once
#include <cstdint>
#include <string_view>

// Fixed instruction sequences of the generated code, written as the hex text
// that CodeBuffer::EmitHex takes, and the single opcodes that the emitter
// itself chooses between.
namespace q7::seq {

inline constexpr std::string_view PopReturnAddress = "8F46FE";       // pop word [bp-2]
inline constexpr std::string_view JumpThroughReturnSlot = "FF66FE";  // jmp word [bp-2]
inline constexpr std::string_view SubBpImm8 = "83ED";                // sub bp, imm8 (imm follows)
inline constexpr std::string_view AddBpImm8 = "83C5";                // add bp, imm8 (imm follows)
inline constexpr std::string_view SubBpImm16 = "81ED";               // sub bp, imm16 (imm follows)
inline constexpr std::string_view TestAL = "0AC0";                   // or al, al
inline constexpr std::string_view CallPlaceholder = "E80000";        // call rel16, displacement patched later
inline constexpr std::string_view JumpPlaceholder = "E90000";        // jmp rel16, displacement patched later
inline constexpr std::string_view TerminateProgram = "B8004CCD21";   // mov ax, 4C00h; int 21h
inline constexpr std::string_view LoadOwnAddress = "E8000058";     // call $+3; pop ax: AX = address of the pop
inline constexpr std::string_view AddAxImm16 = "05";                 // add ax, imm16 (imm follows)
inline constexpr std::string_view LibraryMagic = "6C69623771";       // "lib7q"

// True for a non-empty text of hex digit pairs, the form EmitHex accepts.
constexpr bool IsHexSequence(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (char c : text) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!digit) return false;
  }
  return true;
}

static_assert(IsHexSequence(PopReturnAddress) && IsHexSequence(JumpThroughReturnSlot) &&
              IsHexSequence(SubBpImm8) && IsHexSequence(AddBpImm8) && IsHexSequence(SubBpImm16) &&
              IsHexSequence(TestAL) && IsHexSequence(CallPlaceholder) && IsHexSequence(JumpPlaceholder) &&
              IsHexSequence(TerminateProgram) && IsHexSequence(LibraryMagic) &&
              IsHexSequence(LoadOwnAddress) && IsHexSequence(AddAxImm16));

}  // namespace q7::seq

namespace q7::op {

// push r is PushAX + r and pop r is PopAX + r, r = 0 AX, 1 CX, 2 DX, 3 BX,
// 4 SP, 5 BP, 6 SI, 7 DI.
inline constexpr uint8_t PushAX = 0x50;
inline constexpr uint8_t PopAX = 0x58;
inline constexpr uint8_t MovRegReg = 0x8B;   // mov r16, r/m16; ModRM C0 + 8*dest + source
inline constexpr uint8_t NearJumpPrefix = 0x0F;
inline constexpr uint8_t NearJump = 0xE9;    // jmp rel16
inline constexpr uint8_t ShortJump = 0xEB;   // jmp rel8
inline constexpr uint8_t Cld = 0xFC;         // goes through EmitStackOp, stored plainly
inline constexpr uint8_t XchgAXCX = 0x91;    // goes through EmitStackOp, stored plainly

}  // namespace q7::op
