#include "codegen/disassembly.h"

#include <capstone/capstone.h>

#include <cstdio>
#include <stdexcept>

namespace q7::test {
namespace {

std::optional<uint16_t> RelativeTarget(csh handle, const cs_insn& insn) {
  bool branch = cs_insn_group(handle, &insn, CS_GRP_JUMP) || cs_insn_group(handle, &insn, CS_GRP_CALL);
  if (!branch || !cs_insn_group(handle, &insn, CS_GRP_BRANCH_RELATIVE)) return std::nullopt;
  const cs_x86& x86 = insn.detail->x86;
  if (x86.op_count != 1 || x86.operands[0].type != X86_OP_IMM) return std::nullopt;
  return static_cast<uint16_t>(x86.operands[0].imm & 0xFFFF);
}

}  // namespace

std::vector<Instruction> Disassemble(const std::vector<uint8_t>& bytes, uint16_t address, std::size_t maxCount) {
  csh handle;
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle) != CS_ERR_OK) throw std::runtime_error("capstone unavailable");
  cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
  std::vector<Instruction> result;
  const uint8_t* code = bytes.data();
  std::size_t left = bytes.size();
  uint64_t at = address;
  cs_insn* insn = cs_malloc(handle);
  while (left > 0 && (maxCount == 0 || result.size() < maxCount)) {
    if (!cs_disasm_iter(handle, &code, &left, &at, insn)) {
      result.push_back(Instruction{static_cast<uint16_t>(at), 0, "<undecodable>", std::nullopt});
      break;
    }
    std::string text = insn->mnemonic;
    if (insn->op_str[0] != '\0') text += std::string(" ") + insn->op_str;
    result.push_back(Instruction{static_cast<uint16_t>(insn->address), insn->size, text,
                                 RelativeTarget(handle, *insn)});
  }
  cs_free(insn, 1);
  cs_close(&handle);
  return result;
}

std::vector<uint8_t> BytesOf(const CodeBuffer& code, uint16_t from, uint16_t to) {
  if (to == 0) to = code.Here();
  std::vector<uint8_t> image = code.Image();
  return std::vector<uint8_t>(image.begin() + (from - code.Base()), image.begin() + (to - code.Base()));
}

std::vector<Instruction> DisassembleFrom(const CodeBuffer& code, uint16_t from, std::size_t maxCount) {
  return Disassemble(BytesOf(code, from), from, maxCount);
}

std::vector<std::string> Texts(const std::vector<Instruction>& instructions) {
  std::vector<std::string> texts;
  for (const auto& i : instructions) texts.push_back(i.text);
  return texts;
}

std::string AddressText(uint16_t address) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%x", address);
  return buf;
}

}  // namespace q7::test
