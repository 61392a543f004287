// The reference engine: Unicorn on the machine's own memory. Built as a
// module that dosrun loads only for --engine unicorn, and linked directly
// into the differential fuzz target. It steps around faults of Unicorn
// 2.0.1: far calls and jumps with a register operand abort the process, a
// software INT 6 arrives as an invalid instruction, IP reads back wrong
// after a stop requested from a hook, a second divide error arrives as a
// double fault (the first is never marked as handled), and a memory-write
// hook changes the flags of memory shifts by CL (so none is registered).
#include <unicorn/unicorn.h>

#include <bitset>
#include <chrono>
#include <optional>

#include "dosrun/cpu/decoder.h"
#include "dosrun/engine.h"

namespace dosrun {
namespace {

using cpu::CpuState;
using cpu::Memory;

constexpr uint8_t kHlt = 0xF4;
constexpr uint8_t kInt = 0xCD;
constexpr uint8_t kInvalidOpcodeVector = 6;
constexpr uint8_t kDivideErrorVector = 0;
constexpr uint64_t kNoEndAddress = 0xFFFFFFFFu;
// Code that is slow to translate, such as code that stores into itself,
// can take Unicorn milliseconds an instruction: a run also ends after this
// long, read every few hundred instructions, so that the time limit holds.
constexpr auto kLongestRun = std::chrono::milliseconds(20);
constexpr uint32_t kInstructionsBetweenClockReads = 256;
constexpr uint32_t kPageBits = 8;

struct RegisterPair {
  int unicorn;
  uint16_t* (*slot)(CpuState& s);
};

const RegisterPair kRegisters[] = {
    {UC_X86_REG_AX, [](CpuState& s) { return &s.regs[cpu::kAX]; }},
    {UC_X86_REG_CX, [](CpuState& s) { return &s.regs[cpu::kCX]; }},
    {UC_X86_REG_DX, [](CpuState& s) { return &s.regs[cpu::kDX]; }},
    {UC_X86_REG_BX, [](CpuState& s) { return &s.regs[cpu::kBX]; }},
    {UC_X86_REG_SP, [](CpuState& s) { return &s.regs[cpu::kSP]; }},
    {UC_X86_REG_BP, [](CpuState& s) { return &s.regs[cpu::kBP]; }},
    {UC_X86_REG_SI, [](CpuState& s) { return &s.regs[cpu::kSI]; }},
    {UC_X86_REG_DI, [](CpuState& s) { return &s.regs[cpu::kDI]; }},
    {UC_X86_REG_ES, [](CpuState& s) { return &s.segs[cpu::kES]; }},
    {UC_X86_REG_CS, [](CpuState& s) { return &s.segs[cpu::kCS]; }},
    {UC_X86_REG_SS, [](CpuState& s) { return &s.segs[cpu::kSS]; }},
    {UC_X86_REG_DS, [](CpuState& s) { return &s.segs[cpu::kDS]; }},
    {UC_X86_REG_IP, [](CpuState& s) { return &s.ip; }},
};

std::string Describe(uc_err error) {
  switch (error) {
    case UC_ERR_READ_UNMAPPED: return "memory read outside the 1 MiB";
    case UC_ERR_WRITE_UNMAPPED: return "memory write outside the 1 MiB";
    case UC_ERR_FETCH_UNMAPPED: return "instruction fetch outside the 1 MiB";
    default: return std::string("emulator error: ") + uc_strerror(error);
  }
}

class UnicornEngine final : public Engine {
 public:
  UnicornEngine(const EngineSetup& setup, uc_engine* uc)
      : s_(*setup.state), memory_(*setup.memory), uc_(uc), watchFrom_(setup.watchFrom),
        watchSize_(setup.watchSize) {
    uc_hook code, interrupt, invalid;
    uc_hook_add(uc_, &code, UC_HOOK_CODE, reinterpret_cast<void*>(&OnCode), this, 1, 0);
    uc_hook_add(uc_, &interrupt, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), this, 1, 0);
    uc_hook_add(uc_, &invalid, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&OnInvalid), this, 1,
                0);
    // The processor's state before any exception, to start afresh from.
    if (uc_context_alloc(uc_, &fresh_) == UC_ERR_OK) uc_context_save(uc_, fresh_);
  }
  ~UnicornEngine() override {
    if (fresh_ != nullptr) uc_context_free(fresh_);
    uc_close(uc_);
  }

  // Removing a range of the cache crashes Unicorn 2.0.1; flushing it all
  // works, and is done only when the range holds code that has run.
  void ForgetCode(uint32_t from, uint32_t to) override {
    for (uint32_t page = from >> kPageBits; page <= ((to - 1) >> kPageBits); ++page) {
      if (ran_.test(page & (ran_.size() - 1))) {
        uc_ctl_flush_tlb(uc_);
        ran_.reset();
        return;
      }
    }
  }

  EngineStop Run(uint64_t budget, uint64_t& executed, bool pastWatched,
                 cpu::StepObserver* observer) override {
    budget_ = budget;
    executed_ = &executed;
    pastWatched_ = pastWatched;
    observer_ = observer;
    stop_.reset();
    runEnds_ = std::chrono::steady_clock::now() + kLongestRun;
    uc_err error = UC_ERR_OK;
    bool lastOne = false;
    uint16_t cs = 0, next = 0;
    do {
      if (resume_ && resume_->freshStart && fresh_ != nullptr) uc_context_restore(uc_, fresh_);
      if (resume_) s_ = resume_->state;
      resume_.reset();
      WriteRegisters();
      lastCs_ = s_.segs[cpu::kCS];
      lastIp_ = s_.ip;
      // A store near its own code restarts the instruction unless the run
      // is told to end right after it: the last instruction of a budget
      // gets the address of the next one as the end of the run.
      lastOne = !pastWatched_ && budget - executed == 1;
      cs = s_.segs[cpu::kCS];
      next = static_cast<uint16_t>(s_.ip + cpu::Decode(memory_, cs, s_.ip).length);
      error = uc_emu_start(uc_, cpu::LinearAddress(cs, s_.ip),
                           lastOne ? cpu::LinearAddress(cs, next) : kNoEndAddress, 0, 0);
      ReadRegisters();
      // A hook that entered an interrupt stopped the run to go on from there.
    } while (resume_ && !stop_ && error == UC_ERR_OK);
    if (!stop_ && error == UC_ERR_OK && lastOne) {
      // EIP reads back as a linear address here.
      s_.segs[cpu::kCS] = cs;
      s_.ip = next;
      return EngineStop{EngineStop::Kind::Budget, cs, next, {}};
    }
    if (stop_) {
      s_.segs[cpu::kCS] = stop_->cs;
      s_.ip = stop_->ip;
      return *stop_;
    }
    if (error != UC_ERR_OK) return Stopped(EngineStop::Kind::Failed, Describe(error));
    // Unicorn ends a run by itself only at hlt.
    if (memory_.Read8(PastPrefixes(cpu::LinearAddress(lastCs_, lastIp_))) == kHlt) {
      return Stopped(EngineStop::Kind::Halted);
    }
    return Stopped(EngineStop::Kind::Failed, "the emulator stopped");
  }

 private:
  EngineStop Stopped(EngineStop::Kind kind, std::string error = {}) const {
    return EngineStop{kind, lastCs_, lastIp_, std::move(error)};
  }

  void Stop(EngineStop::Kind kind) {
    if (!stop_) stop_ = Stopped(kind);
    uc_emu_stop(uc_);
  }

  void WriteRegisters() {
    for (const RegisterPair& reg : kRegisters) {
      uint32_t value = *reg.slot(s_);
      uc_reg_write(uc_, reg.unicorn, &value);
    }
    // Bits 12-15 mean IOPL and NT to Unicorn's 80386; an 8086 reads them as 1.
    uint32_t flags = s_.Flags() & cpu::kStoredFlags;
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
  }

  void ReadRegisters() {
    for (const RegisterPair& reg : kRegisters) {
      uint32_t value = 0;
      uc_reg_read(uc_, reg.unicorn, &value);
      *reg.slot(s_) = static_cast<uint16_t>(value);
    }
    uint32_t flags = 0;
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags);
    s_.SetFlags(static_cast<uint16_t>(flags));
  }

  uint16_t CurrentCs() const {
    uint32_t cs = 0;
    uc_reg_read(uc_, UC_X86_REG_CS, &cs);
    return static_cast<uint16_t>(cs);
  }

  // The address of the opcode byte of the instruction at linear.
  uint32_t PastPrefixes(uint32_t linear) const {
    for (int prefixes = 0; prefixes < 14; ++prefixes) {
      uint8_t byte = memory_.Read8(linear);
      bool prefix = byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E ||
                    byte == 0xF0 || byte == 0xF2 || byte == 0xF3;
      if (!prefix) break;
      ++linear;
    }
    return linear;
  }

  // A far call or jump through a register: Unicorn aborts on it.
  bool FarTransferThroughRegister(uint32_t linear) const {
    linear = PastPrefixes(linear);
    if (memory_.Read8(linear) != 0xFF) return false;
    uint8_t modrm = memory_.Read8(linear + 1);
    uint8_t reg = (modrm >> 3) & 7;
    return (modrm >> 6) == 3 && (reg == 3 || reg == 5);
  }

  // SYSCALL, SYSRET, SYSENTER and SYSEXIT came after the 80386: Unicorn runs
  // them in real mode and jumps through its zeroed model registers to 0000:0000.
  bool LaterSystemCall(uint32_t linear) const {
    linear = PastPrefixes(linear);
    if (memory_.Read8(linear) != 0x0F) return false;
    uint8_t second = memory_.Read8(linear + 1);
    return second == 0x05 || second == 0x07 || second == 0x34 || second == 0x35;
  }

  static void OnCode(uc_engine*, uint64_t address, uint32_t, void* self) {
    auto& e = *static_cast<UnicornEngine*>(self);
    if (e.stop_ || e.resume_) {
      uc_emu_stop(e.uc_);
      return;
    }
    const auto linear = static_cast<uint32_t>(address);
    e.ran_.set((linear >> kPageBits) & (e.ran_.size() - 1));
    e.lastCs_ = e.CurrentCs();
    e.lastIp_ = static_cast<uint16_t>(linear - (uint32_t{e.lastCs_} << 4));
    if (e.pastWatched_) {
      // Counted and observed when the last run stopped before it.
      e.pastWatched_ = false;
      return;
    }
    if (*e.executed_ >= e.budget_) return e.Stop(EngineStop::Kind::Budget);
    // Ending early counts as the end of a slice; the runner reads its clock.
    if (++e.sinceClockRead_ == kInstructionsBetweenClockReads) {
      e.sinceClockRead_ = 0;
      if (std::chrono::steady_clock::now() >= e.runEnds_) return e.Stop(EngineStop::Kind::Budget);
    }
    ++*e.executed_;
    if (e.observer_ != nullptr) {
      e.ReadRegisters();
      e.s_.ip = e.lastIp_;
      e.observer_->BeforeStep(linear);
    }
    if (linear - e.watchFrom_ < e.watchSize_) return e.Stop(EngineStop::Kind::Watched);
    if (e.FarTransferThroughRegister(linear) || e.LaterSystemCall(linear)) {
      return e.Stop(EngineStop::Kind::InvalidOpcode);
    }
  }

  // An INT instruction or a CPU exception: enter it through the vector
  // table as the processor does.
  static void OnInterrupt(uc_engine*, uint32_t vector, void* self) {
    auto& e = *static_cast<UnicornEngine*>(self);
    if (e.stop_ || e.resume_) return;
    const bool software = e.SoftwareInterrupt(vector);
    if (vector == kInvalidOpcodeVector && !software) return e.Stop(EngineStop::Kind::InvalidOpcode);
    e.ReadRegisters();
    // IP here is the return address: after an INT, at a faulting instruction.
    e.EnterInterrupt(vector);
    e.WriteRegisters();
    if (vector == kDivideErrorVector && !software) {
      // Go on from a fresh processor, which has no exception pending.
      e.resume_ = Resume{e.s_, true};
      uc_emu_stop(e.uc_);
    }
  }

  // A software INT 6 ends here: the run stops and goes on in its handler.
  static bool OnInvalid(uc_engine*, void* self) {
    auto& e = *static_cast<UnicornEngine*>(self);
    if (e.stop_ || e.resume_) return true;
    if (!e.SoftwareInterrupt(kInvalidOpcodeVector)) {
      e.Stop(EngineStop::Kind::InvalidOpcode);
      return false;
    }
    e.ReadRegisters();
    e.s_.segs[cpu::kCS] = e.lastCs_;
    e.s_.ip = static_cast<uint16_t>(e.lastIp_ + (e.PastPrefixes(e.LastLinear()) - e.LastLinear()) + 2);
    e.EnterInterrupt(kInvalidOpcodeVector);
    e.resume_ = Resume{e.s_, false};
    uc_emu_stop(e.uc_);
    return true;
  }

  uint32_t LastLinear() const { return cpu::LinearAddress(lastCs_, lastIp_); }

  // The instruction that raised the vector is an INT of it.
  bool SoftwareInterrupt(uint32_t vector) const {
    uint32_t at = PastPrefixes(LastLinear());
    return memory_.Read8(at) == kInt && memory_.Read8(at + 1) == vector;
  }

  // Pushes FLAGS, CS and IP and jumps through the vector, in the state.
  void EnterInterrupt(uint32_t vector) {
    cpu::CpuState& s = s_;
    auto push = [&](uint16_t value) {
      s.regs[cpu::kSP] -= 2;
      uint32_t at = cpu::LinearAddress(s.segs[cpu::kSS], s.regs[cpu::kSP]);
      memory_.Write8(at, value & 0xFF);
      memory_.Write8(cpu::LinearAddress(s.segs[cpu::kSS], s.regs[cpu::kSP] + 1), value >> 8);
    };
    push(s.Flags());
    push(s.segs[cpu::kCS]);
    push(s.ip);
    s.SetFlag(cpu::kIF | cpu::kTF, false);
    uint32_t entry = 4 * (vector & 0xFF);
    s.segs[cpu::kCS] = static_cast<uint16_t>(memory_.Read8(entry + 2) | (memory_.Read8(entry + 3) << 8));
    s.ip = static_cast<uint16_t>(memory_.Read8(entry) | (memory_.Read8(entry + 1) << 8));
  }

  // Where a run stopped by a hook goes on, and whether from a fresh processor.
  struct Resume {
    CpuState state;
    bool freshStart;
  };

  CpuState& s_;
  Memory& memory_;
  uc_engine* uc_;
  uint32_t watchFrom_;
  uint32_t watchSize_;
  uint64_t budget_ = 0;
  uint64_t* executed_ = nullptr;
  bool pastWatched_ = false;
  cpu::StepObserver* observer_ = nullptr;
  uint16_t lastCs_ = 0;
  uint16_t lastIp_ = 0;
  std::optional<EngineStop> stop_;
  std::optional<Resume> resume_;
  uc_context* fresh_ = nullptr;
  std::chrono::steady_clock::time_point runEnds_;
  uint32_t sinceClockRead_ = 0;
  std::bitset<(Memory::kSize >> kPageBits)> ran_;  // pages that code has run from
};

}  // namespace

extern "C" Engine* dosrun_make_unicorn_engine(const EngineSetup& setup, std::string& error) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) {
    error = "cannot start the CPU emulator";
    return nullptr;
  }
  if (uc_mem_map_ptr(uc, 0, Memory::kSize, UC_PROT_ALL, setup.memory->Bytes()) != UC_ERR_OK) {
    uc_close(uc);
    error = "cannot map the machine's memory";
    return nullptr;
  }
  return new UnicornEngine(setup, uc);
}

}  // namespace dosrun
