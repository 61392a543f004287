/*
 * Executes 8086 code either as cached blocks or one freshly decoded instruction at a time. Run
 * chooses before each round: a block needs an unwatched address, no observer, TF clear and enough
 * budget, and StepCounted handles the rest. Handlers work on the shared CPU state, end a block
 * early through endBlock_ and report a stop through stop_. A store into cached code arrives at
 * CodeWritten while a block may be running, so blocks that cannot be patched are queued and
 * dropped by Run between rounds.
 */
#include "dosrun/cpu/cpu.h"

#include "dosrun/cpu/decoder.h"

namespace dosrun::cpu {

Cpu::Cpu(CpuState& state, Memory& memory, uint32_t watchFrom, uint32_t watchSize)
    : s(state), mem(memory), cache_(memory, watchFrom, watchSize), watchFrom_(watchFrom), watchSize_(watchSize) {
  mem.Watch(this);
}

// Unregisters the watcher so that later stores do not call into a destroyed Cpu.
Cpu::~Cpu() { mem.Watch(nullptr); }

void Cpu::CodeWritten(uint32_t linear) {
  if (cache_.Patch(linear, running_)) return;
  changedCode_.push_back(linear);
  endBlock_ = true;
}

void Cpu::Interrupt(uint8_t vector) {
  Push(s.Flags());
  Push(s.segs[kCS]);
  Push(s.ip);
  // Cleared only after the push, so the saved word keeps the old IF and TF for IRET.
  s.SetFlag(kIF | kTF, false);
  FarJump(mem.Read8(vector * 4u + 2) | (mem.Read8(vector * 4u + 3) << 8),
          mem.Read8(vector * 4u) | (mem.Read8(vector * 4u + 1) << 8));
  endBlock_ = true;
}

void Cpu::Fault(uint8_t vector, const Instruction& i) {
  s.ip = StartOf(i);
  Interrupt(vector);
}

void Cpu::StopAt(StopKind kind, const Instruction& i) {
  s.ip = StartOf(i);
  stop_ = Stop{kind, s.segs[kCS], s.ip};
  endBlock_ = true;
}

void Cpu::StopAtOverflow(uint16_t cs, uint16_t ip) {
  intoImage_ = false;
  stop_ = Stop{StopKind::StackOverflow, cs, ip};
}

void Cpu::RunBlock(const Block& block, uint64_t& executed) {
  const uint16_t cs = s.segs[kCS];
  const uint16_t entry = s.ip;
  const Instruction* const first = block.code.data();
  const Instruction* const end = first + block.code.size();
  const Instruction* insn = first;
  blockFirst_ = first;
  while (insn != end) {
    running_ = insn;
    s.ip += insn->length;
    insn->run(*this, *insn);
    if (endBlock_) {
      // Where the instruction started, found only when it overflowed.
      if (intoImage_) {
        uint16_t at = entry;
        // Sums the lengths from the entry, as IP may have been changed by the instruction itself.
        for (const Instruction* before = first; before != insn; ++before) at += before->length;
        StopAtOverflow(cs, at);
      }
      ++insn;
      break;
    }
    ++insn;
  }
  running_ = nullptr;
  executed += static_cast<uint64_t>(insn - first);
}

Stop Cpu::Step() {
  // Alone, a repeated instruction runs to its end.
  uint64_t uncounted = 0;
  executed_ = &uncounted;
  spare_ = UINT64_MAX - 1;
  return StepCounted();
}

Stop Cpu::StepCounted() {
  stop_ = Stop{};
  // Sampled before the instruction runs: one that sets TF is not trapped itself, the next one is.
  bool trap = s.Tf();
  const uint16_t cs = s.segs[kCS], ip = s.ip;
  Instruction insn = Decode(mem, cs, ip);
  s.ip += insn.length;
  insn.run(*this, insn);
  if (intoImage_) StopAtOverflow(cs, ip);
  if (trap && stop_.kind == StopKind::None) Interrupt(1);
  return stop_;
}

// A repeated instruction that is traced or single-stepped runs one pass a
// step, as an 8086 takes the trap after each pass.
uint64_t Cpu::SpareForStep(uint64_t budget, uint64_t executed, const StepObserver* observer) const {
  if (observer != nullptr || s.Tf() || executed >= budget) return 0;
  return budget - executed;
}

Stop Cpu::Run(uint64_t budget, uint64_t& executed, bool pastWatched, StepObserver* observer) {
  stop_ = Stop{};
  executed_ = &executed;
  budget_ = budget;
  for (;;) {
    if (!changedCode_.empty()) {
      for (uint32_t linear : changedCode_) cache_.Drop(linear);
      changedCode_.clear();
    }
    endBlock_ = false;

    const uint32_t linear = LinearAddress(s.segs[kCS], s.ip);
    if (pastWatched) {
      // Counted and observed when the run stopped before it.
      pastWatched = false;
      spare_ = SpareForStep(budget, executed, observer);
      StepCounted();
    } else {
      if (executed >= budget) return Stop{StopKind::Budget, s.segs[kCS], s.ip};
      const Block* block = nullptr;
      if (blocks_ && observer == nullptr && !s.Tf() && !Watched(linear)) {
        block = cache_.At(s.segs[kCS], s.ip);
      }
      // A block is taken only if all of it fits the budget; with 10 left and a block of 12, single
      // steps use up the 10 exactly.
      if (block != nullptr && budget - executed >= block->code.size()) {
        RunBlock(*block, executed);
      } else {
        if (observer != nullptr) observer->BeforeStep(linear);
        // Counted before the watch check, so a resume with pastWatched must not count it again.
        ++executed;
        if (Watched(linear)) return Stop{StopKind::Watched, s.segs[kCS], s.ip};
        spare_ = SpareForStep(budget, executed, observer);
        StepCounted();
      }
    }
    if (stop_.kind != StopKind::None) return stop_;
  }
}

}  // namespace dosrun::cpu
