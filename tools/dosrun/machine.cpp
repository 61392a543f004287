#include "dosrun/machine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <stdexcept>

#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

int UnicornRegister(Reg reg) {
  switch (reg) {
    case Reg::AX: return UC_X86_REG_AX;
    case Reg::BX: return UC_X86_REG_BX;
    case Reg::CX: return UC_X86_REG_CX;
    case Reg::DX: return UC_X86_REG_DX;
    case Reg::SI: return UC_X86_REG_SI;
    case Reg::DI: return UC_X86_REG_DI;
    case Reg::BP: return UC_X86_REG_BP;
    case Reg::SP: return UC_X86_REG_SP;
    case Reg::IP: return UC_X86_REG_IP;
    case Reg::CS: return UC_X86_REG_CS;
    case Reg::DS: return UC_X86_REG_DS;
    case Reg::ES: return UC_X86_REG_ES;
    case Reg::SS: return UC_X86_REG_SS;
    case Reg::Flags: return UC_X86_REG_FLAGS;
  }
  throw std::logic_error("unknown register");
}

uint32_t Wrap(uint32_t address) { return address & (kMemorySize - 1); }

}  // namespace

Machine::Machine() {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &engine_) != UC_ERR_OK) {
    throw std::runtime_error("cannot start the CPU emulator");
  }
  if (uc_mem_map(engine_, 0, kMemorySize, UC_PROT_ALL) != UC_ERR_OK) {
    uc_close(engine_);
    throw std::runtime_error("cannot map the machine's memory");
  }
}

Machine::~Machine() { uc_close(engine_); }

uint16_t Machine::Get(Reg reg) const {
  // Unicorn writes the register's full width for FLAGS.
  uint32_t value = 0;
  uc_reg_read(engine_, UnicornRegister(reg), &value);
  return static_cast<uint16_t>(value);
}

void Machine::Set(Reg reg, uint16_t value) {
  uint32_t wide = value;
  if (reg == Reg::Flags) {
    uint32_t current = 0;
    uc_reg_read(engine_, UC_X86_REG_EFLAGS, &current);
    wide = (current & 0xFFFF0000u) | value;
    uc_reg_write(engine_, UC_X86_REG_EFLAGS, &wide);
    return;
  }
  uc_reg_write(engine_, UnicornRegister(reg), &wide);
}

void Machine::SetLow(Reg reg, uint8_t value) { Set(reg, (Get(reg) & 0xFF00) | value); }

void Machine::SetHigh(Reg reg, uint8_t value) {
  Set(reg, static_cast<uint16_t>((Get(reg) & 0x00FF) | (value << 8)));
}

uint8_t Machine::ReadByte(uint32_t address) const {
  uint8_t value = 0;
  uc_mem_read(engine_, Wrap(address), &value, 1);
  return value;
}

uint16_t Machine::ReadWord(uint32_t address) const {
  return static_cast<uint16_t>(ReadByte(address) | (ReadByte(address + 1) << 8));
}

void Machine::WriteByte(uint32_t address, uint8_t value) {
  uc_mem_write(engine_, Wrap(address), &value, 1);
}

void Machine::WriteWord(uint32_t address, uint16_t value) {
  WriteByte(address, value & 0xFF);
  WriteByte(address + 1, value >> 8);
}

std::vector<uint8_t> Machine::Read(uint32_t address, size_t count) const {
  std::vector<uint8_t> bytes(count);
  address = Wrap(address);
  size_t first = std::min<size_t>(count, kMemorySize - address);
  uc_mem_read(engine_, address, bytes.data(), first);
  if (first < count) uc_mem_read(engine_, 0, bytes.data() + first, count - first);
  return bytes;
}

void Machine::Write(uint32_t address, std::span<const uint8_t> bytes) {
  address = Wrap(address);
  size_t first = std::min<size_t>(bytes.size(), kMemorySize - address);
  uc_mem_write(engine_, address, bytes.data(), first);
  if (first < bytes.size()) uc_mem_write(engine_, 0, bytes.data() + first, bytes.size() - first);
}

std::string Machine::ReadAsciiz(uint32_t address, size_t maxLength) const {
  std::string text;
  for (size_t i = 0; i < maxLength; ++i) {
    uint8_t c = ReadByte(address + static_cast<uint32_t>(i));
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

void Machine::Push(uint16_t value) {
  uint16_t sp = static_cast<uint16_t>(Get(Reg::SP) - 2);
  Set(Reg::SP, sp);
  WriteWord(Linear(Get(Reg::SS), sp), value);
}

}  // namespace dosrun
