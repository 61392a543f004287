#pragma once
#include <string_view>

// Fixed instruction sequences of the generated code, written as the hex text
// that CodeBuffer::EmitHex takes.
namespace q7::seq {

inline constexpr std::string_view PopReturnAddress = "8F46FE";       // pop word [bp-2]
inline constexpr std::string_view JumpThroughReturnSlot = "FF66FE";  // jmp word [bp-2]
inline constexpr std::string_view SubBpImm8 = "83ED";                // sub bp, imm8 (imm follows)
inline constexpr std::string_view AddBpImm8 = "83C5";                // add bp, imm8 (imm follows)
inline constexpr std::string_view SubBpImm16 = "81ED";               // sub bp, imm16 (imm follows)
inline constexpr std::string_view TestAL = "0AC0";                   // or al, al
inline constexpr std::string_view TerminateProgram = "B8004CCD21";   // mov ax, 4C00h; int 21h
inline constexpr std::string_view LibraryMagic = "6C69623771";       // "lib7q"

}  // namespace q7::seq
