// MOVS, CMPS, STOS, LODS, SCAS, INS and OUTS, with their REP prefixes: each
// pass of a repeated instruction counts as an instruction.
#include "dosrun/cpu/alu.h"
#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

constexpr uint8_t kRepeatWhileNotEqual = 0xF2;
constexpr uint8_t kFloatingBus = 0xFF;

template <bool W>
uint16_t Step(const CpuState& s) {
  constexpr uint16_t size = W ? 2 : 1;
  return s.Df() ? static_cast<uint16_t>(-size) : size;
}

template <bool W>
uint16_t ReadSource(Cpu& cpu, const Instruction& i) {
  return W ? cpu.Read16(cpu.Segment(i), cpu.s.regs[kSI]) : cpu.Read8(cpu.Segment(i), cpu.s.regs[kSI]);
}
template <bool W>
uint16_t ReadDestination(Cpu& cpu) {
  return W ? cpu.Read16(cpu.s.segs[kES], cpu.s.regs[kDI]) : cpu.Read8(cpu.s.segs[kES], cpu.s.regs[kDI]);
}
template <bool W>
void WriteDestination(Cpu& cpu, uint16_t v) {
  if (W) {
    cpu.Write16(cpu.s.segs[kES], cpu.s.regs[kDI], v);
  } else {
    cpu.Write8(cpu.s.segs[kES], cpu.s.regs[kDI], v & 0xFF);
  }
}

// Runs one pass of `op` per count in CX under a REP prefix, else once.
// `compares` ends the repeat on ZF as REPE and REPNE ask.
// The first pass is the instruction's own count; the budget's spare
// instructions pay for the rest. When they run out before CX does, the
// instruction is left to run again from its prefixes.
template <bool compares, typename Op>
void Repeat(Cpu& cpu, const Instruction& i, Op op) {
  if (i.rep == 0) return op();
  uint16_t& cx = cpu.s.regs[kCX];
  const uint64_t most = cpu.SparePasses() + 1;
  uint64_t passes = 0;
  bool ended = false;
  while (cx != 0 && passes < most && !ended) {
    op();
    --cx;
    ++passes;
    ended = compares && cpu.s.Zf() == (i.rep == kRepeatWhileNotEqual);
  }
  if (passes > 1) cpu.ChargePasses(passes - 1);
  if (cx != 0 && !ended) {
    cpu.s.ip = cpu.StartOf(i);
    cpu.EndBlock();
  }
}

template <bool W>
void Movs(Cpu& cpu, const Instruction& i) {
  Repeat<false>(cpu, i, [&] {
    WriteDestination<W>(cpu, ReadSource<W>(cpu, i));
    cpu.s.regs[kSI] += Step<W>(cpu.s);
    cpu.s.regs[kDI] += Step<W>(cpu.s);
  });
}
template <bool W>
void Cmps(Cpu& cpu, const Instruction& i) {
  Repeat<true>(cpu, i, [&] {
    Alu<AluOp::Cmp, W>(cpu.s, ReadSource<W>(cpu, i), ReadDestination<W>(cpu));
    cpu.s.regs[kSI] += Step<W>(cpu.s);
    cpu.s.regs[kDI] += Step<W>(cpu.s);
  });
}
template <bool W>
void Stos(Cpu& cpu, const Instruction& i) {
  Repeat<false>(cpu, i, [&] {
    WriteDestination<W>(cpu, cpu.s.regs[kAX]);
    cpu.s.regs[kDI] += Step<W>(cpu.s);
  });
}
template <bool W>
void Lods(Cpu& cpu, const Instruction& i) {
  Repeat<false>(cpu, i, [&] {
    uint16_t v = ReadSource<W>(cpu, i);
    if (W) {
      cpu.s.regs[kAX] = v;
    } else {
      cpu.s.Byte(0) = v & 0xFF;
    }
    cpu.s.regs[kSI] += Step<W>(cpu.s);
  });
}
template <bool W>
void Scas(Cpu& cpu, const Instruction& i) {
  Repeat<true>(cpu, i, [&] {
    uint16_t a = W ? cpu.s.regs[kAX] : cpu.s.Byte(0);
    Alu<AluOp::Cmp, W>(cpu.s, a, ReadDestination<W>(cpu));
    cpu.s.regs[kDI] += Step<W>(cpu.s);
  });
}
// The ports have no devices: INS stores what a floating bus reads.
template <bool W>
void Ins(Cpu& cpu, const Instruction& i) {
  Repeat<false>(cpu, i, [&] {
    WriteDestination<W>(cpu, kFloatingBus * 0x101);
    cpu.s.regs[kDI] += Step<W>(cpu.s);
  });
}
template <bool W>
void Outs(Cpu& cpu, const Instruction& i) {
  Repeat<false>(cpu, i, [&] {
    ReadSource<W>(cpu, i);
    cpu.s.regs[kSI] += Step<W>(cpu.s);
  });
}

}  // namespace

void AddStringInstructions(OpcodeTable& t) {
  t.Set(0xA4, &Movs<false>, Operands::None);
  t.Set(0xA5, &Movs<true>, Operands::None);
  t.Set(0xA6, &Cmps<false>, Operands::None);
  t.Set(0xA7, &Cmps<true>, Operands::None);
  t.Set(0xAA, &Stos<false>, Operands::None);
  t.Set(0xAB, &Stos<true>, Operands::None);
  t.Set(0xAC, &Lods<false>, Operands::None);
  t.Set(0xAD, &Lods<true>, Operands::None);
  t.Set(0xAE, &Scas<false>, Operands::None);
  t.Set(0xAF, &Scas<true>, Operands::None);
  t.Set(0x6C, &Ins<false>, Operands::None);
  t.Set(0x6D, &Ins<true>, Operands::None);
  t.Set(0x6E, &Outs<false>, Operands::None);
  t.Set(0x6F, &Outs<true>, Operands::None);
}

}  // namespace dosrun::cpu
