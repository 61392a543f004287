/*
 * Decodes 16-bit x86 code with Capstone, through a handle that is opened on construction and
 * closed on destruction. Both ways of decoding share one step, which takes an instruction or,
 * failing that, a single byte as data. Each step therefore moves on by at least one byte, which is
 * what makes the loop over a whole range end.
 */
#include "libraries/inspection/disassembler.h"

#include <capstone/capstone.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace q7lib {

Disassembler::Disassembler() {
  // When this throws, the destructor does not run, so a handle that failed to open is not closed.
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle_) != CS_ERR_OK) {
    throw std::runtime_error("cannot start the disassembler");
  }
}

Disassembler::~Disassembler() { cs_close(&handle_); }

namespace {

using OwnedInstruction = std::unique_ptr<cs_insn, void (*)(cs_insn*)>;

// The handle must be open already. The deleter's count of 1 matches the single instruction that
// cs_malloc allocates.
OwnedInstruction NewInstruction(std::size_t handle) {
  OwnedInstruction owned(cs_malloc(handle), [](cs_insn* i) { cs_free(i, 1); });
  if (!owned) throw std::runtime_error("cannot start the disassembler");
  return owned;
}

// Decodes the instruction at code, moving code, left and at past it.
InstructionLine NextLine(std::size_t handle, cs_insn* insn, const uint8_t*& code, std::size_t& left, uint64_t& at) {
  InstructionLine line;
  line.address = static_cast<uint16_t>(at);
  const uint8_t* start = code;
  // On success Capstone itself moves code, left and at, so the bytes from start to code are the
  // instruction's own. On failure it leaves them alone, and the other branch must move all three
  // by one.
  if (cs_disasm_iter(handle, &code, &left, &at, insn)) {
    line.text = insn->mnemonic;
    if (insn->op_str[0] != '\0') line.text += std::string(" ") + insn->op_str;
    line.bytes.assign(start, code);
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "db 0x%02x", *code);
    line.text = text;
    line.bytes.assign(code, code + 1);
    ++code;
    --left;
    ++at;
  }
  return line;
}

}  // namespace

// One instruction buffer serves the whole range, as NextLine copies the text and bytes out before
// the next step overwrites it.
std::vector<InstructionLine> Disassembler::Decode(std::span<const uint8_t> bytes, uint16_t address) const {
  std::vector<InstructionLine> lines;
  OwnedInstruction insn = NewInstruction(handle_);
  const uint8_t* code = bytes.data();
  std::size_t left = bytes.size();
  uint64_t at = address;
  while (left > 0) lines.push_back(NextLine(handle_, insn.get(), code, left, at));
  return lines;
}

InstructionLine Disassembler::DecodeOne(std::span<const uint8_t> bytes, uint16_t address) const {
  OwnedInstruction insn = NewInstruction(handle_);
  const uint8_t* code = bytes.data();
  std::size_t left = bytes.size();
  uint64_t at = address;
  return NextLine(handle_, insn.get(), code, left, at);
}

}  // namespace q7lib
