#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct uc_struct;

namespace dosrun {

enum class Reg { AX, BX, CX, DX, SI, DI, BP, SP, IP, CS, DS, ES, SS, Flags };

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kTrapFlag = 0x0100;
inline constexpr uint16_t kInterruptFlag = 0x0200;

// A real-mode x86 with 1 MiB of memory: owns the Unicorn engine and gives
// the rest of the runner typed access to registers and memory. Memory
// addresses are linear and wrap at 1 MiB as on an 8086.
class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  uc_struct* Engine() const { return engine_; }

  uint16_t Get(Reg reg) const;
  void Set(Reg reg, uint16_t value);
  uint8_t Low(Reg reg) const { return Get(reg) & 0xFF; }
  uint8_t High(Reg reg) const { return Get(reg) >> 8; }
  void SetLow(Reg reg, uint8_t value);
  void SetHigh(Reg reg, uint8_t value);

  uint8_t ReadByte(uint32_t address) const;
  uint16_t ReadWord(uint32_t address) const;
  void WriteByte(uint32_t address, uint8_t value);
  void WriteWord(uint32_t address, uint16_t value);
  std::vector<uint8_t> Read(uint32_t address, size_t count) const;
  void Write(uint32_t address, std::span<const uint8_t> bytes);
  // The NUL-terminated string at the address, at most maxLength bytes.
  std::string ReadAsciiz(uint32_t address, size_t maxLength) const;

  void Push(uint16_t value);

 private:
  uc_struct* engine_ = nullptr;
};

}  // namespace dosrun
