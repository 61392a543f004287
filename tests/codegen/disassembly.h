#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"

namespace q7::test {

// One instruction as an independent 16-bit x86 decoder reads it.
struct Instruction {
  uint16_t address = 0;
  uint16_t size = 0;
  std::string text;                // "mnemonic operands", e.g. "sub bp, 6"
  std::optional<uint16_t> target;  // of a relative jump or call
};

// Decodes bytes placed at address, at most maxCount instructions (all when
// 0). Bytes that do not decode end the list with the text "<undecodable>".
std::vector<Instruction> Disassemble(const std::vector<uint8_t>& bytes, uint16_t address,
                                     std::size_t maxCount = 0);

// The emitted bytes of code from `from` up to `to` (exclusive; Here when 0).
std::vector<uint8_t> BytesOf(const CodeBuffer& code, uint16_t from, uint16_t to = 0);

// Decodes the emitted bytes of code from `from` up to Here.
std::vector<Instruction> DisassembleFrom(const CodeBuffer& code, uint16_t from, std::size_t maxCount = 0);

std::vector<std::string> Texts(const std::vector<Instruction>& instructions);

// "0x1a3", the form in which the decoder prints an address.
std::string AddressText(uint16_t address);

}  // namespace q7::test
