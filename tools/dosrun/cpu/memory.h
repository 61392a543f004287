#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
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

  // Zeroed pages from the system: untouched memory costs nothing at start-up.
  Memory()
      : bytes_(static_cast<uint8_t*>(std::aligned_alloc(4096, kSize))),
        codeUse_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_ || !codeUse_) throw std::bad_alloc();
    std::fill_n(bytes_.get(), kSize, 0);
  }

  uint8_t Read8(uint32_t linear) const { return bytes_[linear & kMask]; }
  void Write8(uint32_t linear, uint8_t value) {
    linear &= kMask;
    bytes_[linear] = value;
    if (codeUse_[linear] != 0 && watcher_ != nullptr) watcher_->CodeWritten(linear);
  }

  uint8_t* Bytes() { return bytes_.get(); }
  const uint8_t* Bytes() const { return bytes_.get(); }

  void Watch(CodeWatcher* watcher) { watcher_ = watcher; }
  // A count that reaches 255 stays there: the byte then always counts as code.
  void AddCodeUse(uint32_t linear) {
    uint8_t& use = codeUse_[linear & kMask];
    if (use != 255) ++use;
  }
  void DropCodeUse(uint32_t linear) {
    uint8_t& use = codeUse_[linear & kMask];
    if (use != 255 && use != 0) --use;
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  std::unique_ptr<uint8_t[], Free> codeUse_;
  CodeWatcher* watcher_ = nullptr;
};

}  // namespace dosrun::cpu
