#pragma once
#include <bit>
#include <cstdint>

// The registers of a real-mode x86 and its flags, kept lazily: an
// arithmetic instruction records its operands and result, and a flag is
// worked out only when something reads it.
namespace dosrun::cpu {

static_assert(std::endian::native == std::endian::little, "byte registers alias word registers");

// Register numbers in the order the instruction encoding gives them.
enum WordRegister : uint8_t { kAX, kCX, kDX, kBX, kSP, kBP, kSI, kDI };
enum SegmentRegister : uint8_t { kES, kCS, kSS, kDS };
inline constexpr uint8_t kNoRegister = 8;

inline constexpr uint16_t kCF = 0x0001;
inline constexpr uint16_t kPF = 0x0004;
inline constexpr uint16_t kAF = 0x0010;
inline constexpr uint16_t kZF = 0x0040;
inline constexpr uint16_t kSF = 0x0080;
inline constexpr uint16_t kTF = 0x0100;
inline constexpr uint16_t kIF = 0x0200;
inline constexpr uint16_t kDF = 0x0400;
inline constexpr uint16_t kOF = 0x0800;
inline constexpr uint16_t kArithmeticFlags = kCF | kPF | kAF | kZF | kSF | kOF;
// FLAGS as an 8086 keeps it: bit 1 and bits 12-15 always read 1, bits 3
// and 5 always 0.
inline constexpr uint16_t kAlwaysOne = 0xF002;
inline constexpr uint16_t kStoredFlags = 0x0FD5;

// What the last flag-setting instruction was, as far as the flags care.
enum class FlagSource : uint8_t {
  Known,  // the flags word holds every flag
  Add,    // dst + src (+ carry) = res
  Sub,    // dst - src (- borrow) = res
  Logic,  // res; CF, OF and AF clear
  Inc,    // as Add with src 1, CF kept
  Dec,    // as Sub with src 1, CF kept
};

inline constexpr bool EvenParity(uint32_t value) {
  return (std::popcount(value & 0xFFu) & 1) == 0;
}

struct CpuState {
  // regs[kNoRegister] stays 0: an address formed from fewer than two
  // registers adds it in place of the missing one.
  uint16_t regs[9] = {};
  uint16_t segs[4] = {};
  uint16_t ip = 0;

  // AL, CL, DL, BL, AH, CH, DH, BH by their encoding numbers.
  uint8_t& Byte(uint8_t r) { return reinterpret_cast<uint8_t*>(regs)[((r & 3) << 1) | (r >> 2)]; }

  // Records an arithmetic result; `word` tells the operand size.
  void SetResult(FlagSource source, bool word, uint32_t dst, uint32_t src, uint32_t res) {
    if (source == FlagSource::Inc || source == FlagSource::Dec) known_ = (known_ & ~kCF) | Cf();
    source_ = source;
    word_ = word;
    dst_ = dst;
    src_ = src;
    res_ = res;
  }

  bool Cf() const {
    switch (source_) {
      case FlagSource::Add:
      case FlagSource::Sub: return (res_ >> (word_ ? 16 : 8)) & 1;
      case FlagSource::Logic: return false;
      default: return known_ & kCF;
    }
  }
  bool Zf() const { return source_ == FlagSource::Known ? (known_ & kZF) : (res_ & Mask()) == 0; }
  bool Sf() const { return source_ == FlagSource::Known ? (known_ & kSF) : (res_ & SignBit()) != 0; }
  bool Pf() const { return source_ == FlagSource::Known ? (known_ & kPF) : EvenParity(res_); }
  bool Af() const {
    switch (source_) {
      case FlagSource::Known: return known_ & kAF;
      case FlagSource::Logic: return false;
      default: return ((dst_ ^ src_ ^ res_) & 0x10) != 0;
    }
  }
  bool Of() const {
    switch (source_) {
      case FlagSource::Known: return known_ & kOF;
      case FlagSource::Logic: return false;
      case FlagSource::Add:
      case FlagSource::Inc: return ((dst_ ^ res_) & (src_ ^ res_) & SignBit()) != 0;
      default: return ((dst_ ^ src_) & (dst_ ^ res_) & SignBit()) != 0;
    }
  }
  bool Df() const { return known_ & kDF; }
  bool Tf() const { return known_ & kTF; }

  uint16_t Flags() const {
    if (source_ == FlagSource::Known) return known_;
    uint16_t flags = known_ & ~(kArithmeticFlags);
    if (Cf()) flags |= kCF;
    if (Pf()) flags |= kPF;
    if (Af()) flags |= kAF;
    if (Zf()) flags |= kZF;
    if (Sf()) flags |= kSF;
    if (Of()) flags |= kOF;
    return flags;
  }
  void SetFlags(uint16_t flags) {
    known_ = (flags & kStoredFlags) | kAlwaysOne;
    source_ = FlagSource::Known;
  }
  void SetFlag(uint16_t flag, bool on) {
    uint16_t flags = Flags();
    SetFlags(on ? (flags | flag) : (flags & ~flag));
  }

 private:
  uint32_t Mask() const { return word_ ? 0xFFFF : 0xFF; }
  uint32_t SignBit() const { return word_ ? 0x8000 : 0x80; }

  uint16_t known_ = kAlwaysOne;
  FlagSource source_ = FlagSource::Known;
  bool word_ = false;
  uint32_t dst_ = 0, src_ = 0, res_ = 0;
};

inline constexpr uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
}

}  // namespace dosrun::cpu
