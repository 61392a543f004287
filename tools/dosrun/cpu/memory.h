#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace dosrun::cpu {

// Told when a byte that cached decoded code came from is overwritten.
class CodeWatcher {
 public:
  virtual void CodeWritten(uint32_t linear) = 0;

 protected:
  ~CodeWatcher() = default;
};

// The 1 MiB of a real-mode machine. Linear addresses wrap at 1 MiB as on an
// 8086. Beside each byte a count of the cached code blocks made from it, so
// that a store checks one byte to learn whether it changes code.
class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;
  static constexpr uint32_t kMask = kSize - 1;

  // Zeroed pages from the system: memory a program never touches costs
  // nothing at start-up.
  // One mapping holds both, so that a store finds its count without
  // loading a second base.
  Memory() : bytes_(MapZeroed()) {}
  ~Memory() { munmap(bytes_, 2 * kSize); }
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  uint8_t Read8(uint32_t linear) const { return bytes_[linear & kMask]; }
  void Write8(uint32_t linear, uint8_t value) {
    linear &= kMask;
    bytes_[linear] = value;
    if (CodeUse()[linear] != 0) [[unlikely]] {
      return Tell(linear);
    }
  }

  // A word at a linear address; its high byte wraps to 0 past 1 MiB.
  uint16_t Read16(uint32_t linear) const {
    linear &= kMask;
    if (linear == kMask) return static_cast<uint16_t>(bytes_[kMask] | (bytes_[0] << 8));
    uint16_t value;
    std::memcpy(&value, bytes_ + linear, 2);
    return value;
  }
  void Write16(uint32_t linear, uint16_t value) {
    linear &= kMask;
    if (linear == kMask) [[unlikely]] {
      return Write16AtTheTop(value);
    }
    std::memcpy(bytes_ + linear, &value, 2);
    uint16_t use;
    std::memcpy(&use, CodeUse() + linear, 2);
    if (use != 0) [[unlikely]] {
      return TellWord(linear);
    }
  }

  uint8_t* Bytes() { return bytes_; }
  const uint8_t* Bytes() const { return bytes_; }

  void Watch(CodeWatcher* watcher) { watcher_ = watcher; }
  CodeWatcher* Watcher() const { return watcher_; }
  // A count that reaches 255 stays there: the byte then always counts as code.
  void AddCodeUse(uint32_t linear) {
    uint8_t& use = CodeUse()[linear & kMask];
    if (use != 255) ++use;
  }
  void ClearCodeUse() { std::fill_n(CodeUse(), kSize, uint8_t{0}); }
  void DropCodeUse(uint32_t linear) {
    uint8_t& use = CodeUse()[linear & kMask];
    if (use != 255 && use != 0) --use;
  }

 private:
  static uint8_t* MapZeroed() {
    void* p = mmap(nullptr, 2 * kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
  }

  uint8_t* CodeUse() const { return bytes_ + kSize; }
  // Out of line, so that the common stores need no stack frame.
  [[gnu::noinline]] void Tell(uint32_t linear) {
    if (watcher_ != nullptr) watcher_->CodeWritten(linear);
  }
  [[gnu::noinline]] void TellWord(uint32_t linear) {
    if (CodeUse()[linear] != 0) Tell(linear);
    if (CodeUse()[linear + 1] != 0) Tell(linear + 1);
  }
  [[gnu::noinline]] void Write16AtTheTop(uint16_t value) {
    Write8(kMask, value & 0xFF);
    Write8(0, value >> 8);
  }

  uint8_t* bytes_;
  CodeWatcher* watcher_ = nullptr;
};

}  // namespace dosrun::cpu
