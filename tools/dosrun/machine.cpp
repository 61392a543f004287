/*
 * Gives the runner access to the registers and memory that an engine works on. Registers go
 * through Field, except FLAGS, which has its own accessors in the CPU state. Words, blocks and
 * pushes are all written by WriteByte, which widens a single written range. TakeWrittenRange hands
 * that range over and starts a new one.
 */
#include "dosrun/machine.h"

#include "dosrun/memory_layout.h"

namespace dosrun {

namespace {

// The state's field for a register other than FLAGS, const or not.
template <typename State>
auto& Field(State& state, Reg reg) {
  switch (reg) {
    case Reg::AX: return state.regs[cpu::kAX];
    case Reg::BX: return state.regs[cpu::kBX];
    case Reg::CX: return state.regs[cpu::kCX];
    case Reg::DX: return state.regs[cpu::kDX];
    case Reg::SI: return state.regs[cpu::kSI];
    case Reg::DI: return state.regs[cpu::kDI];
    case Reg::BP: return state.regs[cpu::kBP];
    case Reg::SP: return state.regs[cpu::kSP];
    case Reg::CS: return state.segs[cpu::kCS];
    case Reg::DS: return state.segs[cpu::kDS];
    case Reg::ES: return state.segs[cpu::kES];
    case Reg::SS: return state.segs[cpu::kSS];
    // Get and Set handle FLAGS before they come here, so only IP reaches the return below the
    // switch.
    case Reg::IP:
    case Reg::Flags: break;
  }
  return state.ip;
}

}  // namespace

uint16_t& Machine::Slot(Reg reg) { return Field(state_, reg); }

uint16_t Machine::Get(Reg reg) const {
  if (reg == Reg::Flags) return state_.Flags();
  return Field(state_, reg);
}

void Machine::Set(Reg reg, uint16_t value) {
  if (reg == Reg::Flags) return state_.SetFlags(value);
  Slot(reg) = value;
}

void Machine::SetLow(Reg reg, uint8_t value) { Set(reg, (Get(reg) & 0xFF00) | value); }

void Machine::SetHigh(Reg reg, uint8_t value) {
  // With AX=1234h and the value 56h this stores 5634h.
  Set(reg, static_cast<uint16_t>((Get(reg) & 0x00FF) | (value << 8)));
}

uint16_t Machine::ReadWord(uint32_t address) const {
  return static_cast<uint16_t>(ReadByte(address) | (ReadByte(address + 1) << 8));
}

void Machine::WriteWord(uint32_t address, uint16_t value) {
  // Each byte wraps by itself, so a word written at FFFFFh has its high byte at address 0.
  WriteByte(address, value & 0xFF);
  WriteByte(address + 1, value >> 8);
}

std::vector<uint8_t> Machine::Read(uint32_t address, size_t count) const {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = ReadByte(address + static_cast<uint32_t>(i));
  return bytes;
}

void Machine::Write(uint32_t address, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) WriteByte(address + static_cast<uint32_t>(i), bytes[i]);
}

std::string Machine::ReadAsciiz(uint32_t address, size_t maxLength) const {
  std::string text;
  // A result of exactly maxLength bytes means that no NUL was found within them.
  for (size_t i = 0; i < maxLength; ++i) {
    uint8_t c = ReadByte(address + static_cast<uint32_t>(i));
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

void Machine::Push(uint16_t value) {
  // The cast keeps SP within 16 bits: a push at SP=0000h stores its word at SS:FFFE.
  uint16_t sp = static_cast<uint16_t>(Get(Reg::SP) - 2);
  Set(Reg::SP, sp);
  WriteWord(Linear(Get(Reg::SS), sp), value);
}

std::optional<std::pair<uint32_t, uint32_t>> Machine::TakeWrittenRange() {
  std::optional<std::pair<uint32_t, uint32_t>> range;
  // One range covers all writes and whatever lies between them: bytes written at 100h and 5000h
  // give [100h, 5001h).
  if (writtenFrom_ < writtenTo_) range.emplace(writtenFrom_, writtenTo_);
  // This inverted pair means nothing was written; the min and max in WriteByte turn it into the
  // exact range of the next byte.
  writtenFrom_ = cpu::Memory::kSize;
  writtenTo_ = 0;
  return range;
}

}  // namespace dosrun
