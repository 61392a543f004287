#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codegen/code_layout.h"

// Fixed instruction sequences of the generated code, written as hex text
// that CodeBuffer::EmitHex takes, and the single opcodes that the emitter
// itself chooses between.
namespace q7::seq {

// The value of one hex digit of a sequence.
constexpr uint8_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return static_cast<uint8_t>(c - 'a' + 10);
}

// The byte that the pair of hex digits at text[i], text[i + 1] spells.
constexpr uint8_t HexPairValue(std::string_view text, std::size_t i) {
  return static_cast<uint8_t>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1]));
}

// True for a non-empty text of hex digit pairs, the form EmitHex accepts.
constexpr bool IsHexSequence(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (char c : text) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!digit) return false;
  }
  return true;
}

// A named sequence: its text is checked and turned into bytes when the
// compiler itself is built, so emitting it costs no parsing.
class HexSequence {
 public:
  static constexpr std::size_t kMaxBytes = 8;

  // A malformed text is not a constant expression: the build fails.
  consteval HexSequence(std::string_view text) : text_(text) {
    if (!IsHexSequence(text) || text.size() / 2 > kMaxBytes) throw "malformed hex sequence";
    for (std::size_t i = 0; i < text.size(); i += 2) bytes_[i / 2] = HexPairValue(text, i);
  }
  // The text, as tests and the frame builders take it.
  constexpr operator std::string_view() const { return text_; }
  constexpr const uint8_t* Bytes() const { return bytes_; }
  constexpr std::size_t Size() const { return text_.size() / 2; }

 private:
  std::string_view text_;
  uint8_t bytes_[kMaxBytes] = {};
};

inline constexpr HexSequence PopReturnAddress{"8F46FE"};       // pop word [bp-2]
inline constexpr HexSequence JumpThroughReturnSlot{"FF66FE"};  // jmp word [bp-2]
inline constexpr HexSequence SubBpImm8{"83ED"};                // sub bp, imm8 (imm follows)
inline constexpr HexSequence AddBpImm8{"83C5"};                // add bp, imm8 (imm follows)
inline constexpr HexSequence SubBpImm16{"81ED"};               // sub bp, imm16 (imm follows)
inline constexpr HexSequence TestAL{"0AC0"};                   // or al, al
inline constexpr HexSequence CallPlaceholder{"E80000"};        // call rel16, displacement patched later
inline constexpr HexSequence JumpPlaceholder{"E90000"};        // jmp rel16, displacement patched later
inline constexpr HexSequence TerminateProgram{"B8004CCD21"};   // mov ax, 4C00h; int 21h
inline constexpr HexSequence ZeroAX{"33C0"};                   // xor ax, ax
inline constexpr HexSequence MovAXBP{"8BC5"};                  // mov ax, bp
inline constexpr HexSequence MovSIAX{"8BF0"};                  // mov si, ax
inline constexpr HexSequence LoadAXBpDisp8{"8B46"};            // mov ax, [bp+d8] (d8 follows)
inline constexpr HexSequence LoadAXBpDisp16{"8B86"};           // mov ax, [bp+d16] (d16 follows)
inline constexpr HexSequence StoreAXBpDisp8{"8946"};           // mov [bp+d8], ax (d8 follows)
inline constexpr HexSequence StoreAXBpDisp16{"8986"};          // mov [bp+d16], ax (d16 follows)
inline constexpr HexSequence StoreWordBpDisp8{"C746"};         // mov word [bp+d8], imm16
inline constexpr HexSequence StoreWordBpDisp16{"C786"};        // mov word [bp+d16], imm16
inline constexpr HexSequence StoreByteBpDisp8{"C646"};         // mov byte [bp+d8], imm8
inline constexpr HexSequence StoreByteBpDisp16{"C686"};        // mov byte [bp+d16], imm8
inline constexpr HexSequence StoreWordAt{"C706"};              // mov word [addr], imm16 (addr follows)
inline constexpr HexSequence StoreByteAt{"C606"};              // mov byte [addr], imm8 (addr follows)
inline constexpr HexSequence PopWordAt{"8F06"};                // pop word [addr] (addr follows)
inline constexpr HexSequence JumpThroughWordAt{"FF26"};        // jmp word [addr] (addr follows)
inline constexpr HexSequence CompareSIImm16{"81FE"};           // cmp si, imm16 (imm follows)
inline constexpr HexSequence LoadOwnAddress{"E8000058"};       // call $+3; pop ax: AX = address of the pop


}  // namespace q7::seq

namespace q7::op {

// push r is PushAX + r and pop r is PopAX + r, r = 0 AX, 1 CX, 2 DX, 3 BX,
// 4 SP, 5 BP, 6 SI, 7 DI.
inline constexpr uint8_t PushAX = 0x50;
inline constexpr uint8_t PopAX = 0x58;
inline constexpr uint8_t PushSI = PushAX + 6;
inline constexpr uint8_t PopCX = PopAX + 1;
inline constexpr uint8_t PopSI = PopAX + 6;
inline constexpr uint8_t MovRegReg = 0x8B;   // mov r16, r/m16; ModRM C0 + 8*dest + source
inline constexpr uint8_t NearJumpPrefix = 0x0F;
inline constexpr uint8_t CallRel16 = 0xE8;   // call rel16
inline constexpr uint8_t NearJump = 0xE9;    // jmp rel16
inline constexpr uint8_t ShortJump = 0xEB;   // jmp rel8
inline constexpr uint8_t LoopRel8 = 0xE2;    // loop rel8
inline constexpr uint8_t MovAXImm16 = 0xB8;  // mov ax, imm16
inline constexpr uint8_t MovBPImm16 = 0xBD;  // mov bp, imm16
inline constexpr uint8_t MovSPImm16 = 0xBC;  // mov sp, imm16
inline constexpr uint8_t LoadAXFrom = 0xA1;  // mov ax, [addr16]
inline constexpr uint8_t StoreAXAt = 0xA3;   // mov [addr16], ax
inline constexpr uint8_t AddAXImm16 = 0x05;  // add ax, imm16
inline constexpr uint8_t Lodsw = 0xAD;       // lodsw
inline constexpr uint8_t Nop = 0x90;
inline constexpr uint8_t Cld = 0xFC;         // goes through EmitStackOp, stored plainly
inline constexpr uint8_t XchgAXCX = 0x91;    // goes through EmitStackOp, stored plainly

}  // namespace q7::op

