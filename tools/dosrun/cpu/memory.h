#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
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
  Memory() : bytes_(MapZeroed()), codeUse_(MapZeroed()) {}
  ~Memory() {
    munmap(bytes_, kSize);
    munmap(codeUse_, kSize);
  }
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  uint8_t Read8(uint32_t linear) const { return bytes_[linear & kMask]; }
  void Write8(uint32_t linear, uint8_t value) {
    linear &= kMask;
    bytes_[linear] = value;
    if (codeUse_[linear] != 0 && watcher_ != nullptr) watcher_->CodeWritten(linear);
  }

  uint8_t* Bytes() { return bytes_; }
  const uint8_t* Bytes() const { return bytes_; }

  void Watch(CodeWatcher* watcher) { watcher_ = watcher; }
  CodeWatcher* Watcher() const { return watcher_; }
  // A count that reaches 255 stays there: the byte then always counts as code.
  void AddCodeUse(uint32_t linear) {
    uint8_t& use = codeUse_[linear & kMask];
    if (use != 255) ++use;
  }
  void ClearCodeUse() { std::fill_n(codeUse_, kSize, uint8_t{0}); }
  void DropCodeUse(uint32_t linear) {
    uint8_t& use = codeUse_[linear & kMask];
    if (use != 255 && use != 0) --use;
  }

 private:
  static uint8_t* MapZeroed() {
    void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
  }

  uint8_t* bytes_;
  uint8_t* codeUse_;
  CodeWatcher* watcher_ = nullptr;
};

}  // namespace dosrun::cpu
