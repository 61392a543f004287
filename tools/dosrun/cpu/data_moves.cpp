// MOV, XCHG, LEA, LDS, LES, XLAT, LAHF, SAHF, PUSH, POP, PUSHF, POPF,
// PUSHA, POPA, IN and OUT.
#include <utility>

#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

// Ports have no devices behind them: reads see a floating bus.
constexpr uint8_t kFloatingBus = 0xFF;
// These are the five flags that share the low byte with AH, D5h together; OF lies above them, so
// SAHF has to carry it over.
constexpr uint16_t kLowFlags = kSF | kZF | kAF | kPF | kCF;

void MovEbGb(Cpu& cpu, const Instruction& i) { cpu.WriteRm8(i, cpu.s.Byte(i.reg)); }
void MovEvGv(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, cpu.s.regs[i.reg]); }
void MovGbEb(Cpu& cpu, const Instruction& i) { cpu.s.Byte(i.reg) = cpu.ReadRm8(i); }
void MovGvEv(Cpu& cpu, const Instruction& i) { cpu.s.regs[i.reg] = cpu.ReadRm16(i); }
// Segment register fields 4-7 name ES-DS again on an 8086.
void MovEvSw(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, cpu.s.segs[i.reg & 3]); }
// A reg field of 1 or 5 loads CS and leaves IP as it is, so the next instruction comes from the
// new segment.
void MovSwEv(Cpu& cpu, const Instruction& i) { cpu.s.segs[i.reg & 3] = cpu.ReadRm16(i); }
// The four direct-offset moves have no ModRM byte, so their address arrives in imm rather than
// disp. The segment is DS unless a prefix named another.
void MovAlOb(Cpu& cpu, const Instruction& i) { cpu.s.Byte(0) = cpu.Read8(cpu.Segment(i), i.imm); }
void MovAxOv(Cpu& cpu, const Instruction& i) { cpu.s.regs[kAX] = cpu.Read16(cpu.Segment(i), i.imm); }
// This store skips the image guard: it is neither a push nor based on BP, even under an SS
// override.
void MovObAl(Cpu& cpu, const Instruction& i) { cpu.Write8(cpu.Segment(i), i.imm, cpu.s.Byte(0)); }
void MovOvAx(Cpu& cpu, const Instruction& i) { cpu.Write16(cpu.Segment(i), i.imm, cpu.s.regs[kAX]); }
void MovRegisterIb(Cpu& cpu, const Instruction& i) { cpu.s.Byte(i.reg) = i.imm & 0xFF; }
void MovRegisterIv(Cpu& cpu, const Instruction& i) { cpu.s.regs[i.reg] = i.imm; }
void MovEbIb(Cpu& cpu, const Instruction& i) { cpu.WriteRm8(i, i.imm & 0xFF); }
void MovEvIv(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, i.imm); }

void XchgEbGb(Cpu& cpu, const Instruction& i) {
  uint8_t v = cpu.ReadRm8(i);
  cpu.WriteRm8(i, cpu.s.Byte(i.reg));
  cpu.s.Byte(i.reg) = v;
}
void XchgEvGv(Cpu& cpu, const Instruction& i) {
  uint16_t v = cpu.ReadRm16(i);
  cpu.WriteRm16(i, cpu.s.regs[i.reg]);
  // The register must change last, because WriteRm16 works out the address again from the
  // registers. In XCHG BX,[BX] an earlier assignment would move the store to the address just
  // loaded.
  cpu.s.regs[i.reg] = v;
}
void XchgAxRegister(Cpu& cpu, const Instruction& i) {
  std::swap(cpu.s.regs[kAX], cpu.s.regs[i.reg]);
}
void Nop(Cpu&, const Instruction&) {}

// LEA, LDS and LES need a memory operand.
void LeaGvM(Cpu& cpu, const Instruction& i) {
  if (i.IsRegister()) return cpu.StopAt(StopKind::InvalidOpcode, i);
  // Only the 16-bit sum is taken, with no memory read and no segment: BX = FFF0h with a
  // displacement of 20h gives 0010h.
  cpu.s.regs[i.reg] = cpu.Offset(i);
}
template <SegmentRegister seg>
void LoadFarPointer(Cpu& cpu, const Instruction& i) {
  if (i.IsRegister()) return cpu.StopAt(StopKind::InvalidOpcode, i);
  // The offset is kept because i.reg may be one of its own base registers, as in LES BX,[BX]. The
  // segment register is loaded last for the same reason: LDS reads both words through the old DS.
  uint16_t off = cpu.Offset(i);
  cpu.s.regs[i.reg] = cpu.Read16(cpu.Segment(i), off);
  cpu.s.segs[seg] = cpu.Read16(cpu.Segment(i), static_cast<uint16_t>(off + 2));
}
void Xlat(Cpu& cpu, const Instruction& i) {
  // AL is added unsigned and the sum wraps within the segment: BX = FFF0h and AL = 20h read offset
  // 0010h.
  cpu.s.Byte(0) = cpu.Read8(cpu.Segment(i), static_cast<uint16_t>(cpu.s.regs[kBX] + cpu.s.Byte(0)));
}
// Byte 4 is AH. Flags() first works out whatever the last arithmetic instruction left pending.
void Lahf(Cpu& cpu, const Instruction&) { cpu.s.Byte(4) = cpu.s.Flags() & 0xFF; }
void Sahf(Cpu& cpu, const Instruction&) {
  // SetFlags drops the recorded operands, so a pending OF must be worked out by Flags() before
  // that. AH = FFh leaves a low byte of D7h: the five flags and bit 1, which is always set.
  cpu.s.SetFlags(static_cast<uint16_t>((cpu.s.Flags() & ~kLowFlags) | (cpu.s.Byte(4) & kLowFlags)));
}

// PUSH SP stores SP as decremented, as an 8086 does.
void PushRegister(Cpu& cpu, const Instruction& i) {
  // Push(regs[i.reg]) would read the register before lowering SP. In this order PUSH SP with SP =
  // 0100h stores 00FEh.
  cpu.s.regs[kSP] -= 2;
  cpu.StoreAtStackTop(cpu.s.regs[i.reg]);
}
// Pop raises SP before the assignment, so POP SP ends with the popped word and not with that word
// plus 2.
void PopRegister(Cpu& cpu, const Instruction& i) { cpu.s.regs[i.reg] = cpu.Pop(); }
template <SegmentRegister seg>
void PushSegment(Cpu& cpu, const Instruction&) { cpu.Push(cpu.s.segs[seg]); }
template <SegmentRegister seg>
void PopSegment(Cpu& cpu, const Instruction&) { cpu.s.segs[seg] = cpu.Pop(); }
void PushEv(Cpu& cpu, const Instruction& i) {
  cpu.s.regs[kSP] -= 2;
  // The operand is read after SP is lowered, so the register form agrees with PushRegister on SP.
  // Memory operands are not affected, as no address form uses SP.
  cpu.StoreAtStackTop(cpu.ReadRm16(i));
}
void PopEv(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, cpu.Pop()); }
void PushIv(Cpu& cpu, const Instruction& i) { cpu.Push(i.imm); }
void Pushf(Cpu& cpu, const Instruction&) { cpu.Push(cpu.s.Flags()); }
// SetFlags filters the popped word: 0000h becomes F002h and FFFFh becomes FFD7h.
void Popf(Cpu& cpu, const Instruction&) { cpu.s.SetFlags(cpu.Pop()); }

void Pusha(Cpu& cpu, const Instruction&) {
  // SP is saved before the first push, since each push lowers it. Starting at 0100h, the fifth
  // word stored is 0100h and SP ends at 00F0h.
  uint16_t sp = cpu.s.regs[kSP];
  for (uint8_t r = kAX; r <= kDI; ++r) cpu.Push(r == kSP ? sp : cpu.s.regs[r]);
}
void Popa(Cpu& cpu, const Instruction&) {
  // The counter is signed because the loop ends only when it falls below kAX, which is 0.
  for (int r = kDI; r >= kAX; --r) {
    uint16_t v = cpu.Pop();
    // The stored SP is popped but dropped; loading it here would make the remaining pops read from
    // another place.
    if (r != kSP) cpu.s.regs[r] = v;
  }
}

void InAlIb(Cpu& cpu, const Instruction&) { cpu.s.Byte(0) = kFloatingBus; }
// The product is FFFFh, the floating byte in both halves of AX.
void InAxIb(Cpu& cpu, const Instruction&) { cpu.s.regs[kAX] = kFloatingBus * 0x101; }
void Out(Cpu&, const Instruction&) {}

}  // namespace

void AddDataMoves(OpcodeTable& t) {
  t.Set(0x88, &MovEbGb, Operands::ModRm);
  t.Set(0x89, &MovEvGv, Operands::ModRm);
  t.Set(0x8A, &MovGbEb, Operands::ModRm);
  t.Set(0x8B, &MovGvEv, Operands::ModRm);
  t.Set(0x8C, &MovEvSw, Operands::ModRm);
  t.Set(0x8E, &MovSwEv, Operands::ModRm, true);  // may load CS
  t.Set(0xA0, &MovAlOb, Operands::Imm16);
  t.Set(0xA1, &MovAxOv, Operands::Imm16);
  t.Set(0xA2, &MovObAl, Operands::Imm16);
  t.Set(0xA3, &MovOvAx, Operands::Imm16);
  // Decode puts the low three opcode bits in reg, so one handler serves eight opcodes: BBh gives
  // reg 3, which is BX, and B3h gives BL.
  for (uint8_t r = 0; r < 8; ++r) {
    t.Set(0xB0 + r, &MovRegisterIb, Operands::Imm8);
    t.Set(0xB8 + r, &MovRegisterIv, Operands::Imm16);
    t.Set(0x50 + r, &PushRegister, Operands::None);
    t.Set(0x58 + r, &PopRegister, Operands::None);
    // C6h/C7h move whatever their reg field, and 8Fh pops, on an 8086.
    t.SetGroup(0xC6, r, &MovEbIb, Operands::ModRmImm8);
    t.SetGroup(0xC7, r, &MovEvIv, Operands::ModRmImm16);
    t.SetGroup(0x8F, r, &PopEv, Operands::ModRm);
  }
  t.Set(0x90, &Nop, Operands::None);
  // This starts at 1 because 90h, the exchange of AX with itself, already has Nop.
  for (uint8_t r = 1; r < 8; ++r) t.Set(0x90 + r, &XchgAxRegister, Operands::None);
  t.Set(0x86, &XchgEbGb, Operands::ModRm);
  t.Set(0x87, &XchgEvGv, Operands::ModRm);
  t.Set(0x8D, &LeaGvM, Operands::ModRm);
  t.Set(0xC4, &LoadFarPointer<kES>, Operands::ModRm);
  t.Set(0xC5, &LoadFarPointer<kDS>, Operands::ModRm);
  t.Set(0xD7, &Xlat, Operands::None);
  t.Set(0x9E, &Sahf, Operands::None);
  t.Set(0x9F, &Lahf, Operands::None);
  t.Set(0x06, &PushSegment<kES>, Operands::None);
  t.Set(0x0E, &PushSegment<kCS>, Operands::None);
  t.Set(0x16, &PushSegment<kSS>, Operands::None);
  t.Set(0x1E, &PushSegment<kDS>, Operands::None);
  t.Set(0x07, &PopSegment<kES>, Operands::None);
  t.Set(0x17, &PopSegment<kSS>, Operands::None);
  t.Set(0x1F, &PopSegment<kDS>, Operands::None);
  t.SetGroup(0xFF, 6, &PushEv, Operands::ModRm);
  t.SetGroup(0xFF, 7, &PushEv, Operands::ModRm);  // an alias of PUSH on an 8086
  t.Set(0x68, &PushIv, Operands::Imm16);
  // The byte is widened with its sign, so 6Ah 80h pushes FF80h through the same handler.
  t.Set(0x6A, &PushIv, Operands::Imm8Signed);
  t.Set(0x9C, &Pushf, Operands::None);
  t.Set(0x9D, &Popf, Operands::None, true);  // may set the trap flag
  t.Set(0x60, &Pusha, Operands::None);
  t.Set(0x61, &Popa, Operands::None);
  // The handlers ignore the port, so the immediate and DX forms can share them. The layouts must
  // still differ, or the port byte would run as the next opcode.
  t.Set(0xE4, &InAlIb, Operands::Imm8);
  t.Set(0xE5, &InAxIb, Operands::Imm8);
  t.Set(0xEC, &InAlIb, Operands::None);
  t.Set(0xED, &InAxIb, Operands::None);
  t.Set(0xE6, &Out, Operands::Imm8);
  t.Set(0xE7, &Out, Operands::Imm8);
  t.Set(0xEE, &Out, Operands::None);
  t.Set(0xEF, &Out, Operands::None);
}

}  // namespace dosrun::cpu
