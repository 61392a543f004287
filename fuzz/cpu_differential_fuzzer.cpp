// Differential fuzz target of dosrun's core: the input is a machine state
// and a program; the core and Unicorn run it side by side one instruction
// at a time, and any difference in the registers, the flags an instruction
// defines, or memory is a finding. Instructions where the core follows the
// 8086 and Unicorn an 80386 end the comparison.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/decoder.h"
#include "dosrun/engine.h"

namespace dosrun {
extern "C" Engine* dosrun_make_unicorn_engine(const EngineSetup& setup, std::string& error);
}

namespace {

using namespace dosrun;
using namespace dosrun::cpu;

constexpr size_t kStateBytes = 28;
constexpr int kMostSteps = 64;
// Far enough from the segment's end that no instruction wraps: Unicorn
// does not wrap IP.
constexpr uint16_t kHighestIp = 0xF000;
constexpr uint32_t kRepeatSteps = 70000;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Side {
  CpuState state;
  Memory memory;
};

// The opcode after the prefixes, and its ModRM reg field.
struct Opcode {
  uint8_t byte = 0;
  uint8_t second = 0;
  uint8_t reg = 0;
  bool prefixed = false;
};

Opcode Peek(const Side& side) {
  Opcode op;
  uint32_t at = LinearAddress(side.state.segs[kCS], side.state.ip);
  for (int n = 0; n < 15; ++n) {
    uint8_t b = side.memory.Read8(at);
    if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0xF2 || b == 0xF3 || b == 0xF0 ||
        b == 0xF1) {
      op.prefixed |= b == 0xF0 || b == 0xF1;
      ++at;
      continue;
    }
    op.byte = b;
    op.second = side.memory.Read8(at + 1);
    op.reg = (op.second >> 3) & 7;
    break;
  }
  return op;
}

// Where an 8086 and an 80386 differ, or Unicorn has nothing to compare.
bool DiffersByDesign(const Opcode& op, const CpuState& s) {
  if (op.prefixed) return true;  // LOCK is #UD on most instructions of an 80386
  switch (op.byte) {
    case 0x0F: return (op.second & 0xF0) != 0x80;  // only the near Jcc are ours
    case 0x27: case 0x2F: case 0x37: case 0x3F: return true;  // BCD edges
    case 0x54: return true;  // PUSH SP
    case 0x63: case 0x64: case 0x65: case 0x66: case 0x67: return true;
    case 0x8C: case 0x8E: return op.reg > 3 || (op.byte == 0x8E && op.reg == 1);
    case 0x8F: case 0xC6: case 0xC7: return op.reg != 0;
    case 0x9B: case 0xF4: return true;  // WAIT, HLT
    case 0x9D: case 0xCF: return true;  // may set TF, whose trap Unicorn runs its own way
    // Push FLAGS, whose bits 12-15 an 8086 stores as 1 and an 80386 as 0:
    // PUSHF, INT, INTO, BOUND and the divisions that may fault.
    case 0x9C: case 0xCC: case 0xCD: case 0xCE: case 0x62: case 0xD4: return true;
    case 0xE4: case 0xE5: case 0xE6: case 0xE7: case 0xEC: case 0xED: case 0xEE: case 0xEF:
    case 0x6C: case 0x6D: case 0x6E: case 0x6F: return true;  // ports
    case 0xF6: case 0xF7: return op.reg == 1 || op.reg >= 6;
    case 0xFF: return op.reg == 7 || (op.reg == 6 && op.second == 0xF4);  // PUSH alias, PUSH SP
    default: break;
  }
  if (op.byte >= 0xD8 && op.byte <= 0xDF) return true;  // ESC
  (void)s;
  return false;
}

// The flags the instruction leaves undefined.
uint16_t UndefinedFlags(const Opcode& op, uint8_t count) {
  const uint16_t arithmetic = kArithmeticFlags;
  switch (op.byte) {
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xC0: case 0xC1:
      return static_cast<uint16_t>(kAF | (count != 1 ? kOF : 0));
    case 0xF6: case 0xF7:
      if (op.reg == 4 || op.reg == 5) return kSF | kZF | kAF | kPF;
      if (op.reg >= 6) return arithmetic;
      return op.reg == 0 ? kAF : 0;
    case 0x69: case 0x6B: return kSF | kZF | kAF | kPF;
    case 0xD4: case 0xD5: return kOF | kAF | kCF;
    default: break;
  }
  // AND, OR, XOR, TEST leave AF undefined.
  bool logic = (op.byte < 0x40 && ((op.byte >> 3) == 1 || (op.byte >> 3) == 4 || (op.byte >> 3) == 6) &&
                (op.byte & 7) < 6) ||
               op.byte == 0x84 || op.byte == 0x85 || op.byte == 0xA8 || op.byte == 0xA9 ||
               ((op.byte >= 0x80 && op.byte <= 0x83) && (op.reg == 1 || op.reg == 4 || op.reg == 6));
  return logic ? kAF : 0;
}

uint8_t ShiftCount(const Opcode& op, const Side& side) {
  switch (op.byte) {
    case 0xD2: case 0xD3: return static_cast<uint8_t>(side.state.regs[kCX] & 0x1F);
    case 0xD0: case 0xD1: return 1;
    default: return 2;  // by an immediate: treat OF as undefined
  }
}

// A word at offset FFFFh: the core wraps its high byte to offset 0 of the
// segment as an 8086 does; Unicorn reaches 64 KiB on.
bool MayReachOffsetFFFF(const Opcode& op, Cpu& cpu, const Side& side) {
  const CpuState& s = side.state;
  if ((s.regs[kSP] & 1) || s.ip > kHighestIp) return true;  // the stack, or code that may wrap
  Instruction insn = Decode(side.memory, s.segs[kCS], s.ip);
  if (insn.mod != 3 && op.byte != 0x8D && cpu.Offset(insn) >= 0xFFFC) return true;
  if (op.byte >= 0xA0 && op.byte <= 0xA3) return insn.imm == 0xFFFF;
  if (op.byte >= 0xA4 && op.byte <= 0xAF) return true;  // SI and DI run through the segment
  return op.byte == 0xD7 && static_cast<uint16_t>(s.regs[kBX] + (s.regs[kAX] & 0xFF)) == 0xFFFF;
}

[[noreturn]] void Finding(const char* what, const Side& own, const Side& reference, uint16_t mask) {
  std::fprintf(stderr, "difference: %s\n", what);
  for (const Side* side : {&own, &reference}) {
    const CpuState& s = side->state;
    std::fprintf(stderr,
                 "%s AX=%04X CX=%04X DX=%04X BX=%04X SP=%04X BP=%04X SI=%04X DI=%04X ES=%04X "
                 "CS=%04X SS=%04X DS=%04X IP=%04X FL=%04X (compared %04X)\n",
                 side == &own ? "own    " : "unicorn", s.regs[0], s.regs[1], s.regs[2], s.regs[3],
                 s.regs[4], s.regs[5], s.regs[6], s.regs[7], s.segs[0], s.segs[1], s.segs[2],
                 s.segs[3], s.ip, s.Flags(), mask);
  }
  std::abort();
}

void Compare(const Side& own, const Side& reference, uint16_t undefined) {
  const CpuState& a = own.state;
  const CpuState& b = reference.state;
  uint16_t mask = static_cast<uint16_t>(~undefined);
  bool same = std::memcmp(a.regs, b.regs, sizeof a.regs) == 0 &&
              std::memcmp(a.segs, b.segs, sizeof a.segs) == 0 && a.ip == b.ip &&
              (a.Flags() & mask) == (b.Flags() & mask);
  if (!same) Finding("registers", own, reference, mask);
}

// Unicorn aborts the process while it translates a far call or jump through
// a register (FF /3, FF /5 with mod 3), even one that would never run: such
// inputs are not compared.
bool AbortsUnicorn(const uint8_t* code, size_t size) {
  for (size_t i = 0; i + 1 < size; ++i) {
    uint8_t reg = (code[i + 1] >> 3) & 7;
    if (code[i] == 0xFF && (code[i + 1] >> 6) == 3 && (reg == 3 || reg == 5)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kStateBytes + 1 || AbortsUnicorn(data + kStateBytes, size - kStateBytes)) return 0;
  static auto own = std::make_unique<Side>();
  static auto reference = std::make_unique<Side>();
  for (Side* side : {own.get(), reference.get()}) {
    std::memset(side->memory.Bytes(), 0, Memory::kSize);
    CpuState& s = side->state;
    for (int r = 0; r < 8; ++r) s.regs[r] = Word(data + 2 * r);
    for (int r = 0; r < 4; ++r) s.segs[r] = Word(data + 16 + 2 * r);
    // Keep the code clear of the vector table and the top of memory.
    s.segs[kCS] = static_cast<uint16_t>(0x1000 + (s.segs[kCS] & 0x7FFF));
    s.ip = static_cast<uint16_t>(Word(data + 24) % kHighestIp);
    s.SetFlags(static_cast<uint16_t>(Word(data + 26) & ~kTF));
    uint32_t code = LinearAddress(s.segs[kCS], s.ip);
    for (size_t i = kStateBytes; i < size && i - kStateBytes < 4096; ++i) {
      side->memory.Bytes()[(code + i - kStateBytes) & Memory::kMask] = data[i];
    }
  }

  Cpu cpu(own->state, own->memory);
  // One Unicorn for every input: starting one takes longer than a run.
  static std::unique_ptr<Engine> unicorn = [] {
    std::string error;
    std::unique_ptr<Engine> engine(dosrun_make_unicorn_engine(
        EngineSetup{&reference->state, &reference->memory, 0, 0}, error));
    if (!engine) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return engine;
  }();
  unicorn->ForgetCode(0, Memory::kSize);

  for (int step = 0; step < kMostSteps; ++step) {
    Opcode op = Peek(*own);
    if (DiffersByDesign(op, own->state) || MayReachOffsetFFFF(op, cpu, *own)) break;
    uint8_t count = ShiftCount(op, *own);
    const uint16_t cs = own->state.segs[kCS], ip = own->state.ip;
    Stop stop = cpu.Step();
    if (stop.kind != StopKind::None) break;
    // Unicorn runs a REP instruction one pass per step: step it until it
    // leaves the instruction, unless the instruction jumped to itself.
    bool stays = own->state.segs[kCS] == cs && own->state.ip == ip;
    uint64_t executed = 0;
    EngineStop refStop;
    for (uint32_t n = 0; n < (stays ? 1 : kRepeatSteps); ++n) {
      refStop = unicorn->Run(executed + 1, executed, false, nullptr);
      if (refStop.kind != EngineStop::Kind::Budget) break;
      if (reference->state.segs[kCS] != cs || reference->state.ip != ip) break;
    }
    if (refStop.kind == EngineStop::Kind::Failed) return 0;  // e.g. past the 1 MiB Unicorn maps
    // Unicorn gives up on an instruction that stores into its own bytes.
    if (!stays && reference->state.segs[kCS] == cs && reference->state.ip == ip) return 0;
    if (refStop.kind != EngineStop::Kind::Budget) Finding("Unicorn stopped, the core ran on", *own, *reference, 0);
    if (std::getenv("CPU_FUZZ_VERBOSE") != nullptr) {
      std::fprintf(stderr, "%04X:%04X opcode %02X %02X\n", cs, ip, op.byte, op.second);
    }
    Compare(*own, *reference, UndefinedFlags(op, count));
    // Undefined flags: carry the core's into the reference, so that later
    // instructions start alike.
    reference->state.SetFlags(own->state.Flags());
  }
  const uint8_t* mine = own->memory.Bytes();
  const uint8_t* theirs = reference->memory.Bytes();
  uint32_t at = 0;
  while (at < Memory::kSize && mine[at] == theirs[at]) ++at;
  if (at < Memory::kSize) {
    char what[64];
    std::snprintf(what, sizeof what, "memory at %05X: %02X, Unicorn %02X", at, own->memory.Bytes()[at],
                  reference->memory.Bytes()[at]);
    Finding(what, *own, *reference, 0xFFFF);
  }
  return 0;
}
