#pragma once
#include <cstddef>
#include <cstdint>

namespace q7 {

// Stands in for the DOS heap: every long-lived compiler object registers the
// bytes it holds, so the memory report is exact and the same on every host.
class HeapMeter {
 public:
  // The heap a compile may fill: what a DOS program of this kind had free.
  static constexpr int32_t kHeapSize = 512 * 1024;

  void Hold(std::size_t bytes) { inUse_ += bytes; }
  void Release(std::size_t bytes) { inUse_ -= bytes; }
  std::size_t InUse() const { return inUse_; }
  int32_t Free() const { return kHeapSize - static_cast<int32_t>(inUse_); }

 private:
  std::size_t inUse_ = 0;
};

// An object is counted at a size of its own, kMeteredSize beside its
// members: its size on a 64-bit host when the report's figures were set,
// not sizeof, so that a host of 32-bit pointers (the browser) reports the
// same, and a member added later moves no figure.

// RAII share of the meter, embedded in the objects that own heap memory.
class HeldBytes {
 public:
  HeldBytes(HeapMeter& meter, std::size_t bytes) : meter_(&meter), bytes_(bytes) { meter_->Hold(bytes_); }
  ~HeldBytes() { meter_->Release(bytes_); }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  void Resize(std::size_t bytes) {
    meter_->Release(bytes_);
    bytes_ = bytes;
    meter_->Hold(bytes_);
  }

 private:
  HeapMeter* meter_;
  std::size_t bytes_;
};

}  // namespace q7
