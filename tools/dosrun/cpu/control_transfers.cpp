// Jumps, calls, returns, loops, interrupts, ENTER, LEAVE and BOUND.
#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

constexpr uint8_t kBreakpointVector = 3;
constexpr uint8_t kOverflowVector = 4;
// Raised through Fault, so the saved IP is that of the BOUND itself; vectors 3 and 4 go straight
// to Interrupt and save the address of the next instruction.
constexpr uint8_t kBoundVector = 5;

// The sixteen conditions of Jcc, by the low nibble of the opcode.
template <uint8_t cc>
bool Condition(const CpuState& s) {
  bool result = false;
  // The upper three bits pick the test and the lowest bit inverts it: 75h has cc = 5, so it tests
  // ZF and jumps when it is clear.
  switch (cc >> 1) {
    case 0: result = s.Of(); break;
    case 1: result = s.Cf(); break;
    case 2: result = s.Zf(); break;
    case 3: result = s.Cf() || s.Zf(); break;
    case 4: result = s.Sf(); break;
    case 5: result = s.Pf(); break;
    case 6: result = s.Sf() != s.Of(); break;
    case 7: result = s.Zf() || (s.Sf() != s.Of()); break;
  }
  return (cc & 1) ? !result : result;
}

template <uint8_t cc>
void JumpIf(Cpu& cpu, const Instruction& i) {
  // IP is already past the instruction when a handler runs, so displacements count from the next
  // one. The 16-bit sum wraps, which makes backward jumps work: FFFEh is -2.
  if (Condition<cc>(cpu.s)) cpu.s.ip += i.imm;
}

void JumpNear(Cpu& cpu, const Instruction& i) { cpu.s.ip += i.imm; }
void JumpFar(Cpu& cpu, const Instruction& i) { cpu.FarJump(i.imm2, i.imm); }
void CallNear(Cpu& cpu, const Instruction& i) {
  cpu.Push(cpu.s.ip);
  cpu.s.ip += i.imm;
}
void CallFar(Cpu& cpu, const Instruction& i) {
  // CS goes first so that IP ends on top of the stack, the order in which ReturnFar pops them.
  cpu.Push(cpu.s.segs[kCS]);
  cpu.Push(cpu.s.ip);
  cpu.FarJump(i.imm2, i.imm);
}
void CallEv(Cpu& cpu, const Instruction& i) {
  // Read before the push, which changes SP and could overwrite the word holding the target.
  uint16_t target = cpu.ReadRm16(i);
  cpu.Push(cpu.s.ip);
  cpu.s.ip = target;
}
void JumpEv(Cpu& cpu, const Instruction& i) { cpu.s.ip = cpu.ReadRm16(i); }
// Far calls and jumps through memory; a register operand has no segment.
void CallMp(Cpu& cpu, const Instruction& i) {
  if (i.IsRegister()) return cpu.StopAt(StopKind::InvalidOpcode, i);
  uint16_t off = cpu.Offset(i);
  uint16_t ip = cpu.Read16(cpu.Segment(i), off);
  // The offset word comes first and the segment word two bytes on, wrapping within the segment.
  // Both are read before the pushes can overwrite them.
  uint16_t cs = cpu.Read16(cpu.Segment(i), static_cast<uint16_t>(off + 2));
  cpu.Push(cpu.s.segs[kCS]);
  cpu.Push(cpu.s.ip);
  cpu.FarJump(cs, ip);
}
void JumpMp(Cpu& cpu, const Instruction& i) {
  if (i.IsRegister()) return cpu.StopAt(StopKind::InvalidOpcode, i);
  uint16_t off = cpu.Offset(i);
  cpu.FarJump(cpu.Read16(cpu.Segment(i), static_cast<uint16_t>(off + 2)),
              cpu.Read16(cpu.Segment(i), off));
}

void ReturnNear(Cpu& cpu, const Instruction& i) {
  cpu.s.ip = cpu.Pop();
  // Drops the caller's arguments after the return address is gone. C3h shares this handler with
  // C2h and needs an immediate of zero.
  cpu.s.regs[kSP] += i.imm;
}
void ReturnFar(Cpu& cpu, const Instruction& i) {
  uint16_t ip = cpu.Pop();
  uint16_t cs = cpu.Pop();
  cpu.FarJump(cs, ip);
  cpu.s.regs[kSP] += i.imm;
}
void InterruptReturn(Cpu& cpu, const Instruction&) {
  uint16_t ip = cpu.Pop();
  uint16_t cs = cpu.Pop();
  cpu.FarJump(cs, ip);
  // Popped last, mirroring Interrupt, which pushes the flags first; this brings back the IF and TF
  // it cleared.
  cpu.s.SetFlags(cpu.Pop());
}

void InterruptIb(Cpu& cpu, const Instruction& i) { cpu.Interrupt(i.imm & 0xFF); }
void Breakpoint(Cpu& cpu, const Instruction&) { cpu.Interrupt(kBreakpointVector); }
void InterruptOnOverflow(Cpu& cpu, const Instruction&) {
  if (cpu.s.Of()) cpu.Interrupt(kOverflowVector);
}

void LoopNotEqual(Cpu& cpu, const Instruction& i) {
  // The decrement stands first so that CX drops even when ZF ends the loop. It sets no flags, and
  // CX = 0 wraps to FFFFh, giving up to 65536 passes.
  if (--cpu.s.regs[kCX] != 0 && !cpu.s.Zf()) cpu.s.ip += i.imm;
}
void LoopEqual(Cpu& cpu, const Instruction& i) {
  if (--cpu.s.regs[kCX] != 0 && cpu.s.Zf()) cpu.s.ip += i.imm;
}
void Loop(Cpu& cpu, const Instruction& i) {
  if (--cpu.s.regs[kCX] != 0) cpu.s.ip += i.imm;
}
void JumpIfCxZero(Cpu& cpu, const Instruction& i) {
  // Tests CX without changing it, so it can guard a loop against a count of zero.
  if (cpu.s.regs[kCX] == 0) cpu.s.ip += i.imm;
}

// enter size, level (80186): the level counts modulo 32.
void Enter(Cpu& cpu, const Instruction& i) {
  CpuState& s = cpu.s;
  uint8_t level = i.imm2 & 0x1F;
  cpu.Push(s.regs[kBP]);
  // The new frame starts at the saved BP, but BP itself must wait: the loop below still walks the
  // old frame with it.
  uint16_t frame = s.regs[kSP];
  if (level > 0) {
    // Copies level - 1 outer frame pointers. ENTER 8, 2 copies one, pushes its own frame and then
    // reserves 8 bytes, leaving SP 12 below the new BP.
    for (uint8_t n = 1; n < level; ++n) {
      s.regs[kBP] -= 2;
      cpu.Push(cpu.Read16(s.segs[kSS], s.regs[kBP]));
    }
    cpu.Push(frame);
  }
  s.regs[kBP] = frame;
  s.regs[kSP] -= i.imm;
}
void Leave(Cpu& cpu, const Instruction&) {
  cpu.s.regs[kSP] = cpu.s.regs[kBP];
  cpu.s.regs[kBP] = cpu.Pop();
}
// bound r16, m16&16 (80186): a signed index outside the pair raises INT 5.
void Bound(Cpu& cpu, const Instruction& i) {
  if (i.IsRegister()) return cpu.StopAt(StopKind::InvalidOpcode, i);
  uint16_t off = cpu.Offset(i);
  auto low = static_cast<int16_t>(cpu.Read16(cpu.Segment(i), off));
  auto high = static_cast<int16_t>(cpu.Read16(cpu.Segment(i), static_cast<uint16_t>(off + 2)));
  auto index = static_cast<int16_t>(cpu.s.regs[i.reg]);
  // Both limits are allowed values: for the pair 0 and 9, indexes 0 and 9 pass and 10 faults.
  if (index < low || index > high) cpu.Fault(kBoundVector, i);
}

template <uint8_t cc>
void AddConditionalJump(OpcodeTable& t) {
  t.Set(0x70 + cc, &JumpIf<cc>, Operands::Imm8Signed, true);
  t.SetExtended(0x80 + cc, &JumpIf<cc>, Operands::Imm16, true);
  // Instantiates itself for the next condition and ends after cc = 15, so 70h-7Fh and the extended
  // 80h-8Fh are all filled.
  if constexpr (cc < 15) AddConditionalJump<cc + 1>(t);
}

}  // namespace

// The final `true` marks an instruction that ends a block, since the next address is known only
// once it has run. ENTER, LEAVE and BOUND normally fall through and go without it.
void AddControlTransfers(OpcodeTable& t) {
  AddConditionalJump<0>(t);
  t.Set(0xEB, &JumpNear, Operands::Imm8Signed, true);
  t.Set(0xE9, &JumpNear, Operands::Imm16, true);
  t.Set(0xEA, &JumpFar, Operands::FarPointer, true);
  t.Set(0xE8, &CallNear, Operands::Imm16, true);
  t.Set(0x9A, &CallFar, Operands::FarPointer, true);
  t.SetGroup(0xFF, 2, &CallEv, Operands::ModRm, true);
  t.SetGroup(0xFF, 3, &CallMp, Operands::ModRm, true);
  t.SetGroup(0xFF, 4, &JumpEv, Operands::ModRm, true);
  t.SetGroup(0xFF, 5, &JumpMp, Operands::ModRm, true);
  t.Set(0xC3, &ReturnNear, Operands::None, true);
  t.Set(0xC2, &ReturnNear, Operands::Imm16, true);
  t.Set(0xCB, &ReturnFar, Operands::None, true);
  t.Set(0xCA, &ReturnFar, Operands::Imm16, true);
  t.Set(0xCF, &InterruptReturn, Operands::None, true);
  t.Set(0xCD, &InterruptIb, Operands::Imm8, true);
  t.Set(0xCC, &Breakpoint, Operands::None, true);
  t.Set(0xCE, &InterruptOnOverflow, Operands::None, true);
  t.Set(0xE0, &LoopNotEqual, Operands::Imm8Signed, true);
  t.Set(0xE1, &LoopEqual, Operands::Imm8Signed, true);
  t.Set(0xE2, &Loop, Operands::Imm8Signed, true);
  t.Set(0xE3, &JumpIfCxZero, Operands::Imm8Signed, true);
  t.Set(0xC8, &Enter, Operands::Imm16Imm8);
  t.Set(0xC9, &Leave, Operands::None);
  t.Set(0x62, &Bound, Operands::ModRm);
}

}  // namespace dosrun::cpu
