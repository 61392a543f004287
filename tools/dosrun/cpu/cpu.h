#pragma once
#include <cstdint>
#include <vector>

#include "dosrun/cpu/block_cache.h"
#include "dosrun/cpu/cpu_state.h"
#include "dosrun/cpu/instruction.h"
#include "dosrun/cpu/memory.h"

namespace dosrun::cpu {

enum class StopKind : uint8_t {
  None,
  Watched,        // CS:IP reached the watched range (the runner's interrupt stubs)
  Halted,         // hlt
  InvalidOpcode,
  Budget,         // the instruction budget is used up
  StackOverflow,  // a write through the stack or the frame reached the guarded range
};

struct Stop {
  StopKind kind = StopKind::None;
  uint16_t cs = 0;
  uint16_t ip = 0;  // the instruction that stopped the run
};

// Told before each instruction when a run is observed (the trace).
class StepObserver {
 public:
  virtual void BeforeStep(uint32_t linear) = 0;

 protected:
  ~StepObserver() = default;
};

// The interpreter: runs decoded blocks from the cache, one indirect call
// per instruction, and checks stops once per block. Observed runs, the
// last instructions of a budget and code near a segment's end go one
// instruction at a time through a fresh decode.
class Cpu final : private CodeWatcher {
 public:
  // Arriving at a linear address in [watchFrom, watchFrom + watchSize)
  // stops the run before the instruction there.
  Cpu(CpuState& state, Memory& memory, uint32_t watchFrom = 0, uint32_t watchSize = 0);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // A write through the stack or the frame (a push, a call, an interrupt, a
  // memory operand based on BP) into [from, from + size), the program's own
  // image, stops the run after the instruction that made it.
  void GuardImage(uint32_t from, uint32_t size) {
    guardFrom_ = from;
    guardSize_ = size;
  }

  // Runs until a stop; at most `budget` instructions, counted in `executed`.
  // An instruction in the watched range is counted and observed, then the
  // run stops before it; the next run, told `pastWatched`, runs it.
  Stop Run(uint64_t budget, uint64_t& executed, bool pastWatched, StepObserver* observer);
  // One instruction, decoded afresh; returns how it stopped, if it did. A
  // repeated string instruction runs all its passes.
  Stop Step();
  // Off: Run steps every instruction through a fresh decode, the plain
  // interpreter that the block path is checked against.
  void UseBlocks(bool on) { blocks_ = on; }

  // ---- for the instruction handlers ----
  CpuState& s;
  Memory& mem;

  uint16_t Offset(const Instruction& i) const {
    return static_cast<uint16_t>(s.regs[i.baseA] + s.regs[i.baseB] + i.disp);
  }
  uint8_t Read8(uint16_t seg, uint16_t off) const { return mem.Read8(LinearAddress(seg, off)); }
  // A word at offset FFFFh takes its high byte from offset 0 of the segment.
  uint16_t Read16(uint16_t seg, uint16_t off) const {
    if (off != 0xFFFF) [[likely]] {
      return mem.Read16(LinearAddress(seg, off));
    }
    return static_cast<uint16_t>(Read8(seg, off) | (Read8(seg, 0) << 8));
  }
  void Write8(uint16_t seg, uint16_t off, uint8_t v) { mem.Write8(LinearAddress(seg, off), v); }
  void Write16(uint16_t seg, uint16_t off, uint16_t v) {
    if (off != 0xFFFF) [[likely]] {
      return mem.Write16(LinearAddress(seg, off), v);
    }
    return Write16AtSegmentEnd(seg, v);
  }
  [[gnu::noinline]] void Write16AtSegmentEnd(uint16_t seg, uint16_t v) {
    Write8(seg, 0xFFFF, v & 0xFF);
    Write8(seg, 0, v >> 8);
  }
  uint16_t Segment(const Instruction& i) const { return s.segs[i.segment]; }

  uint8_t ReadRm8(const Instruction& i) {
    return i.IsRegister() ? s.Byte(i.rm) : Read8(Segment(i), Offset(i));
  }
  uint16_t ReadRm16(const Instruction& i) {
    return i.IsRegister() ? s.regs[i.rm] : Read16(Segment(i), Offset(i));
  }
  void WriteRm8(const Instruction& i, uint8_t v) {
    if (i.IsRegister()) {
      s.Byte(i.rm) = v;
      return;
    }
    // The guard looks first, so that the store is the handler's last call.
    const uint16_t off = Offset(i);
    if (FrameBased(i)) GuardStackWrite(LinearAddress(Segment(i), off), 1);
    Write8(Segment(i), off, v);
  }
  void WriteRm16(const Instruction& i, uint16_t v) {
    if (i.IsRegister()) {
      s.regs[i.rm] = v;
      return;
    }
    const uint16_t off = Offset(i);
    if (FrameBased(i)) GuardStackWrite(LinearAddress(Segment(i), off), 2);
    Write16(Segment(i), off, v);
  }

  void Push(uint16_t v) {
    s.regs[kSP] -= 2;
    StoreAtStackTop(v);
  }
  // The store of a push, SP already lowered.
  void StoreAtStackTop(uint16_t v) {
    GuardStackWrite(LinearAddress(s.segs[kSS], s.regs[kSP]), 2);
    Write16(s.segs[kSS], s.regs[kSP], v);
  }
  uint16_t Pop() {
    uint16_t v = Read16(s.segs[kSS], s.regs[kSP]);
    s.regs[kSP] += 2;
    return v;
  }
  void FarJump(uint16_t cs, uint16_t ip) {
    s.segs[kCS] = cs;
    s.ip = ip;
  }

  // Enters the handler of the vector as the processor does; IP is the
  // return address already.
  void Interrupt(uint8_t vector);
  // A fault returns to the instruction that raised it.
  void Fault(uint8_t vector, const Instruction& i);
  void StopAt(StopKind kind, const Instruction& i);
  // The rest of the current block must not run (a fault, or code changed).
  void EndBlock() { endBlock_ = true; }
  uint16_t StartOf(const Instruction& i) const {
    return static_cast<uint16_t>(s.ip - i.length);
  }
  // A repeated string instruction counts each pass against the budget: the
  // passes beyond the first that the budget still allows, taken from it.
  // When the budget ends before CX does, the instruction is left to be run
  // again, as an interrupt between passes leaves it. In a cached block the
  // passes are what a step of the same instruction would have: the budget
  // less what ran before it, so that both ways split a repeat alike.
  uint64_t SparePasses() const {
    if (running_ == nullptr) return spare_;
    const uint64_t counted = *executed_ + static_cast<uint64_t>(running_ - blockFirst_) + 1;
    return budget_ > counted ? budget_ - counted : 0;
  }
  void ChargePasses(uint64_t passes) {
    if (running_ == nullptr) spare_ -= passes;
    *executed_ += passes;
    endBlock_ = true;
  }

 private:
  void CodeWritten(uint32_t linear) override;
  Stop StepCounted();
  static bool FrameBased(const Instruction& i) {
    return i.base == AddressBase::Bp || i.base == AddressBase::BpSi || i.base == AddressBase::BpDi;
  }
  void GuardStackWrite(uint32_t linear, uint32_t bytes) {
    if (linear + bytes - 1 - guardFrom_ < guardSize_ + bytes - 1) {
      intoImage_ = true;
      endBlock_ = true;
    }
  }
  void StopAtOverflow(uint16_t cs, uint16_t ip);
  uint64_t SpareForStep(uint64_t budget, uint64_t executed, const StepObserver* observer) const;
  void RunBlock(const Block& block, uint64_t& executed);
  bool Watched(uint32_t linear) const { return linear - watchFrom_ < watchSize_; }

  BlockCache cache_;
  uint32_t watchFrom_;
  uint32_t watchSize_;
  bool endBlock_ = false;
  bool blocks_ = true;
  const Instruction* running_ = nullptr;  // in a cached block, else nullptr
  bool intoImage_ = false;  // the current instruction wrote into the guarded range
  uint32_t guardFrom_ = 0;
  uint32_t guardSize_ = 0;
  uint64_t spare_ = 0;           // instructions the budget has beyond the running step
  uint64_t budget_ = 0;          // of the current Run
  const Instruction* blockFirst_ = nullptr;  // of the running block
  uint64_t* executed_ = nullptr; // the count of the current Run
  Stop stop_;
  std::vector<uint32_t> changedCode_;
};

}  // namespace dosrun::cpu
