#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace q7lib {

// One decoded instruction, or one byte that does not decode.
struct InstructionLine {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
  std::string text;  // "mov word ptr [bp], ax"; "db 0xff" for a byte that does not decode
};

// A 16-bit x86 decoder. Bytes that do not form an instruction are shown one
// at a time as data and decoding goes on after them, since a routine's code
// range may also hold string literals and variable storage.
class Disassembler {
 public:
  Disassembler();
  ~Disassembler();
  Disassembler(const Disassembler&) = delete;
  Disassembler& operator=(const Disassembler&) = delete;

  std::vector<InstructionLine> Decode(std::span<const uint8_t> bytes, uint16_t address) const;
  // The first instruction of the bytes (not empty), or their first byte as data.
  InstructionLine DecodeOne(std::span<const uint8_t> bytes, uint16_t address) const;

 private:
  std::size_t handle_ = 0;
};

}  // namespace q7lib
