/*
 * Splits 16-bit code into text lines with Capstone so that every input byte lands in exactly one
 * line, in order; a byte where no instruction decodes becomes a db line.
 */
#include "q7lib/disassembler.h"

#include <capstone/capstone.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "x86_text/instruction_text.h"

namespace q7lib {

Disassembler::Disassembler() {
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle_) != CS_ERR_OK) {
    throw std::runtime_error("cannot start the disassembler");
  }
}

Disassembler::~Disassembler() { cs_close(&handle_); }

std::vector<InstructionLine> Disassembler::Decode(std::span<const uint8_t> bytes, uint16_t address) const {
  std::vector<InstructionLine> lines;
  // One instruction buffer serves the whole loop, and its owner frees it even when building a line
  // throws.
  std::unique_ptr<cs_insn, void (*)(cs_insn*)> owned(cs_malloc(handle_), [](cs_insn* i) { cs_free(i, 1); });
  cs_insn* insn = owned.get();
  if (insn == nullptr) throw std::runtime_error("cannot start the disassembler");
  const uint8_t* code = bytes.data();
  std::size_t left = bytes.size();
  uint64_t at = address;
  while (left > 0) {
    InstructionLine line;
    line.address = static_cast<uint16_t>(at);
    const uint8_t* start = code;
    // Success moves code, left and at past the instruction. Failure leaves them in place, so the
    // other branch must step over one byte itself, or the loop would never end; decoding then
    // resumes at the next byte.
    if (cs_disasm_iter(handle_, &code, &left, &at, insn)) {
      line.bytes.assign(start, code);
      line.text = x86_text::InstructionText(insn->mnemonic, insn->op_str, line.bytes);
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "db 0x%02x", *code);
      line.text = text;
      line.bytes.assign(code, code + 1);
      ++code;
      --left;
      ++at;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace q7lib
