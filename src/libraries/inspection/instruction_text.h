#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace q7::inspection {

// The text of one instruction that Capstone decoded in 16-bit mode, from
// its mnemonic, its operands and its bytes. Capstone 4 gives some
// instructions the names of their 32-bit or AT&T forms there: 98h and 99h
// are cbw and cwd (cwde and cdq only after an operand-size prefix), 60h and
// 61h pusha and popa, a far call or jump is call or jmp (lcall, ljmp), and
// the pointer that les and lds load is a dword.
std::string InstructionText(std::string_view mnemonic, std::string_view operands,
                            std::span<const uint8_t> bytes);

}  // namespace q7::inspection
