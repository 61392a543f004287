#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "dosrun/cpu/cpu_state.h"
#include "dosrun/cpu/memory.h"

namespace dosrun {

enum class Reg { AX, BX, CX, DX, SI, DI, BP, SP, IP, CS, DS, ES, SS, Flags };

inline constexpr uint16_t kCarryFlag = cpu::kCF;
inline constexpr uint16_t kZeroFlag = cpu::kZF;
inline constexpr uint16_t kTrapFlag = cpu::kTF;
inline constexpr uint16_t kInterruptFlag = cpu::kIF;

// A real-mode x86 with 1 MiB of memory: the CPU state and memory that an
// engine runs on, with typed access for the rest of the runner. Memory
// addresses are linear and wrap at 1 MiB as on an 8086.
class Machine {
 public:
  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  cpu::CpuState& State() { return state_; }
  cpu::Memory& Memory() { return memory_; }

  uint16_t Get(Reg reg) const;
  void Set(Reg reg, uint16_t value);
  uint8_t Low(Reg reg) const { return Get(reg) & 0xFF; }
  uint8_t High(Reg reg) const { return Get(reg) >> 8; }
  void SetLow(Reg reg, uint8_t value);
  void SetHigh(Reg reg, uint8_t value);

  uint8_t ReadByte(uint32_t address) const { return memory_.Read8(address); }
  uint16_t ReadWord(uint32_t address) const;
  void WriteByte(uint32_t address, uint8_t value) {
    address &= cpu::Memory::kMask;
    memory_.Write8(address, value);
    writtenFrom_ = std::min(writtenFrom_, address);
    writtenTo_ = std::max(writtenTo_, address + 1);
  }
  void WriteWord(uint32_t address, uint16_t value);
  std::vector<uint8_t> Read(uint32_t address, size_t count) const;
  void Write(uint32_t address, std::span<const uint8_t> bytes);
  // The NUL-terminated string at the address, at most maxLength bytes.
  std::string ReadAsciiz(uint32_t address, size_t maxLength) const;

  void Push(uint16_t value);

  // The range [from, to) that writes through the machine (the loader's and
  // the services', never the engine's) have touched since the last call;
  // an engine that keeps translated code is told of it.
  std::optional<std::pair<uint32_t, uint32_t>> TakeWrittenRange();

 private:
  uint16_t& Slot(Reg reg);

  cpu::CpuState state_;
  cpu::Memory memory_;
  uint32_t writtenFrom_ = cpu::Memory::kSize;
  uint32_t writtenTo_ = 0;
};

}  // namespace dosrun
