// ADD, OR, ADC, SBB, AND, SUB, XOR, CMP, TEST, INC, DEC, NEG, NOT, MUL,
// IMUL, DIV, IDIV and the decimal adjustments.
#include "dosrun/cpu/alu.h"
#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

// Also raised by AAM with a zero base. Fault moves IP back to the start of the instruction, so the
// handler finds the address of the failing divide.
constexpr uint8_t kDivideError = 0;

// CMP goes through Alu as a subtraction for its flags alone; skipping the write keeps its
// destination, which may be memory, untouched.
template <AluOp op>
constexpr bool Stores() { return op != AluOp::Cmp; }

// op r/m8, r8
template <AluOp op>
void AluEbGb(Cpu& cpu, const Instruction& i) {
  // Narrowing drops the carry only after Alu has recorded it: FFh + 01h passes 100h to SetResult
  // and stores 00h.
  uint8_t r = Alu<op, false>(cpu.s, cpu.ReadRm8(i), cpu.s.Byte(i.reg));
  if (Stores<op>()) cpu.WriteRm8(i, r);
}
// op r/m16, r16
template <AluOp op>
void AluEvGv(Cpu& cpu, const Instruction& i) {
  uint16_t r = Alu<op, true>(cpu.s, cpu.ReadRm16(i), cpu.s.regs[i.reg]);
  if (Stores<op>()) cpu.WriteRm16(i, r);
}
// op r8, r/m8
template <AluOp op>
void AluGbEb(Cpu& cpu, const Instruction& i) {
  // The register is the left operand here, which matters for SUB, SBB and CMP: their result and
  // borrow change when the operands are swapped.
  uint8_t r = Alu<op, false>(cpu.s, cpu.s.Byte(i.reg), cpu.ReadRm8(i));
  if (Stores<op>()) cpu.s.Byte(i.reg) = r;
}
// op r16, r/m16
template <AluOp op>
void AluGvEv(Cpu& cpu, const Instruction& i) {
  uint16_t r = Alu<op, true>(cpu.s, cpu.s.regs[i.reg], cpu.ReadRm16(i));
  if (Stores<op>()) cpu.s.regs[i.reg] = r;
}
// op al, imm8
template <AluOp op>
void AluAlIb(Cpu& cpu, const Instruction& i) {
  uint8_t r = Alu<op, false>(cpu.s, cpu.s.Byte(0), i.imm & 0xFF);
  if (Stores<op>()) cpu.s.Byte(0) = r;
}
// op ax, imm16
template <AluOp op>
void AluAxIv(Cpu& cpu, const Instruction& i) {
  uint16_t r = Alu<op, true>(cpu.s, cpu.s.regs[kAX], i.imm);
  if (Stores<op>()) cpu.s.regs[kAX] = r;
}
// op r/m8, imm8
template <AluOp op>
void AluEbIb(Cpu& cpu, const Instruction& i) {
  uint8_t r = Alu<op, false>(cpu.s, cpu.ReadRm8(i), i.imm & 0xFF);
  if (Stores<op>()) cpu.WriteRm8(i, r);
}
// op r/m16, imm16 (or sign-extended imm8)
template <AluOp op>
void AluEvIv(Cpu& cpu, const Instruction& i) {
  // Serves 81h and 83h alike, so the immediate must already be a full word: for 83h a byte FFh has
  // to arrive as FFFFh.
  uint16_t r = Alu<op, true>(cpu.s, cpu.ReadRm16(i), i.imm);
  if (Stores<op>()) cpu.WriteRm16(i, r);
}

// TEST is an AND whose result is dropped; the call is made for the flags it records.
void TestEbGb(Cpu& cpu, const Instruction& i) {
  Alu<AluOp::And, false>(cpu.s, cpu.ReadRm8(i), cpu.s.Byte(i.reg));
}
void TestEvGv(Cpu& cpu, const Instruction& i) {
  Alu<AluOp::And, true>(cpu.s, cpu.ReadRm16(i), cpu.s.regs[i.reg]);
}
void TestAlIb(Cpu& cpu, const Instruction& i) {
  Alu<AluOp::And, false>(cpu.s, cpu.s.Byte(0), i.imm & 0xFF);
}
void TestAxIv(Cpu& cpu, const Instruction& i) { Alu<AluOp::And, true>(cpu.s, cpu.s.regs[kAX], i.imm); }
void TestEbIb(Cpu& cpu, const Instruction& i) {
  Alu<AluOp::And, false>(cpu.s, cpu.ReadRm8(i), i.imm & 0xFF);
}
void TestEvIv(Cpu& cpu, const Instruction& i) { Alu<AluOp::And, true>(cpu.s, cpu.ReadRm16(i), i.imm); }

// One handler serves 40h-47h and takes the register from i.reg. INC has its own flag source rather
// than Add because the instruction leaves CF as it was.
void IncRegister(Cpu& cpu, const Instruction& i) {
  uint16_t v = cpu.s.regs[i.reg];
  cpu.s.regs[i.reg] = static_cast<uint16_t>(v + 1);
  cpu.s.SetResult(FlagSource::Inc, true, v, 1, uint32_t{v} + 1);
}
void DecRegister(Cpu& cpu, const Instruction& i) {
  uint16_t v = cpu.s.regs[i.reg];
  cpu.s.regs[i.reg] = static_cast<uint16_t>(v - 1);
  // The result is passed uncut: decrementing 0000h stores FFFFh but records FFFFFFFFh.
  cpu.s.SetResult(FlagSource::Dec, true, v, 1, uint32_t{v} - 1);
}
void IncEb(Cpu& cpu, const Instruction& i) {
  uint8_t v = cpu.ReadRm8(i);
  cpu.WriteRm8(i, static_cast<uint8_t>(v + 1));
  cpu.s.SetResult(FlagSource::Inc, false, v, 1, uint32_t{v} + 1);
}
void DecEb(Cpu& cpu, const Instruction& i) {
  uint8_t v = cpu.ReadRm8(i);
  cpu.WriteRm8(i, static_cast<uint8_t>(v - 1));
  cpu.s.SetResult(FlagSource::Dec, false, v, 1, uint32_t{v} - 1);
}
void IncEv(Cpu& cpu, const Instruction& i) {
  uint16_t v = cpu.ReadRm16(i);
  cpu.WriteRm16(i, static_cast<uint16_t>(v + 1));
  cpu.s.SetResult(FlagSource::Inc, true, v, 1, uint32_t{v} + 1);
}
void DecEv(Cpu& cpu, const Instruction& i) {
  uint16_t v = cpu.ReadRm16(i);
  cpu.WriteRm16(i, static_cast<uint16_t>(v - 1));
  cpu.s.SetResult(FlagSource::Dec, true, v, 1, uint32_t{v} - 1);
}

// NOT touches no flags, so nothing is recorded. The operand is promoted to int before ~, hence the
// cast back to the operand's width.
void NotEb(Cpu& cpu, const Instruction& i) { cpu.WriteRm8(i, static_cast<uint8_t>(~cpu.ReadRm8(i))); }
void NotEv(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, static_cast<uint16_t>(~cpu.ReadRm16(i))); }
// Computed as 0 - operand so that the flags are those of a subtraction: any nonzero operand
// borrows, and 80h negates to 80h again with a signed overflow.
void NegEb(Cpu& cpu, const Instruction& i) { cpu.WriteRm8(i, Alu<AluOp::Sub, false>(cpu.s, 0, cpu.ReadRm8(i))); }
void NegEv(Cpu& cpu, const Instruction& i) { cpu.WriteRm16(i, Alu<AluOp::Sub, true>(cpu.s, 0, cpu.ReadRm16(i))); }

// MUL and IMUL set CF and OF when the high half is significant; the other
// arithmetic flags follow the low half as an 8086 leaves them.
void SetMultiplyFlags(CpuState& s, bool word, uint32_t low, bool wide) {
  // The low half must be recorded first: Flags() then yields a word with SF, ZF and PF taken from
  // it, in which CF and OF are replaced by the overflow answer.
  s.SetResult(FlagSource::Logic, word, 0, 0, low);
  uint16_t flags = s.Flags() & ~(kCF | kOF);
  s.SetFlags(wide ? (flags | kCF | kOF) : flags);
}

// The product is at most FE01h and so fits AX. 10h * 10h gives 0100h: AH is not zero, so CF and OF
// are set.
void MulEb(Cpu& cpu, const Instruction& i) {
  uint16_t r = static_cast<uint16_t>(cpu.s.Byte(0) * cpu.ReadRm8(i));
  cpu.s.regs[kAX] = r;
  SetMultiplyFlags(cpu.s, false, r & 0xFF, (r >> 8) != 0);
}
void MulEv(Cpu& cpu, const Instruction& i) {
  // Widened before multiplying, since FFFFh * FFFFh would overflow a signed int. The operand is
  // read before AX and DX change, so it may be either of them.
  uint32_t r = uint32_t{cpu.s.regs[kAX]} * cpu.ReadRm16(i);
  cpu.s.regs[kAX] = r & 0xFFFF;
  cpu.s.regs[kDX] = r >> 16;
  SetMultiplyFlags(cpu.s, true, r & 0xFFFF, (r >> 16) != 0);
}
void ImulEb(Cpu& cpu, const Instruction& i) {
  int16_t r = static_cast<int16_t>(static_cast<int8_t>(cpu.s.Byte(0)) *
                                   static_cast<int8_t>(cpu.ReadRm8(i)));
  cpu.s.regs[kAX] = static_cast<uint16_t>(r);
  // The high half counts only when it is more than the sign of AL: -1 * 1 gives FFFFh and leaves
  // CF clear, while 64 * 2 gives 0080h, which reads as -128 in AL, and sets it.
  SetMultiplyFlags(cpu.s, false, r & 0xFF, r != static_cast<int8_t>(r));
}
void ImulEv(Cpu& cpu, const Instruction& i) {
  // Even -32768 * -32768 is 40000000h, which fits 32 bits.
  int32_t r = int32_t{static_cast<int16_t>(cpu.s.regs[kAX])} *
              static_cast<int16_t>(cpu.ReadRm16(i));
  cpu.s.regs[kAX] = static_cast<uint16_t>(r);
  cpu.s.regs[kDX] = static_cast<uint16_t>(static_cast<uint32_t>(r) >> 16);
  SetMultiplyFlags(cpu.s, true, r & 0xFFFF, r != static_cast<int16_t>(r));
}
// imul r16, r/m16, imm (80186)
void ImulGvEvIv(Cpu& cpu, const Instruction& i) {
  int32_t r = int32_t{static_cast<int16_t>(cpu.ReadRm16(i))} * static_cast<int16_t>(i.imm);
  // Only the low word is kept, so CF and OF are the sole sign of a lost high part: 300 * 300 =
  // 15F90h stores 5F90h and sets both.
  cpu.s.regs[i.reg] = static_cast<uint16_t>(r);
  SetMultiplyFlags(cpu.s, true, r & 0xFFFF, r != static_cast<int16_t>(r));
}

void DivEb(Cpu& cpu, const Instruction& i) {
  uint8_t divisor = cpu.ReadRm8(i);
  uint16_t dividend = cpu.s.regs[kAX];
  // The zero test comes first so that the host never divides by zero, and both tests precede the
  // write so that a fault leaves AX intact. 0100h / 1 faults because 100h does not fit AL.
  if (divisor == 0 || dividend / divisor > 0xFF) return cpu.Fault(kDivideError, i);
  // The remainder goes to AH and the quotient to AL: 263 / 10 gives AX = 031Ah.
  cpu.s.regs[kAX] = static_cast<uint16_t>((dividend % divisor) << 8 | (dividend / divisor));
}
void DivEv(Cpu& cpu, const Instruction& i) {
  uint16_t divisor = cpu.ReadRm16(i);
  uint32_t dividend = uint32_t{cpu.s.regs[kDX]} << 16 | cpu.s.regs[kAX];
  // The quotient fits AX exactly when DX is below the divisor.
  if (divisor == 0 || dividend / divisor > 0xFFFF) return cpu.Fault(kDivideError, i);
  cpu.s.regs[kAX] = static_cast<uint16_t>(dividend / divisor);
  cpu.s.regs[kDX] = static_cast<uint16_t>(dividend % divisor);
}
void IdivEb(Cpu& cpu, const Instruction& i) {
  int32_t divisor = static_cast<int8_t>(cpu.ReadRm8(i));
  // In 32 bits -32768 / -1 is simply 32768, which the range check below turns into a fault.
  int32_t dividend = static_cast<int16_t>(cpu.s.regs[kAX]);
  if (divisor == 0) return cpu.Fault(kDivideError, i);
  int32_t quotient = dividend / divisor;
  if (quotient > 127 || quotient < -128) return cpu.Fault(kDivideError, i);
  // C++ division truncates toward zero and the remainder takes the dividend's sign, as IDIV does:
  // -7 / 2 gives -3 and -1, so AX = FFFDh.
  int32_t remainder = dividend % divisor;
  cpu.s.regs[kAX] = static_cast<uint16_t>((remainder & 0xFF) << 8 | (quotient & 0xFF));
}
void IdivEv(Cpu& cpu, const Instruction& i) {
  // 64 bits are needed here: 80000000h / -1 would overflow a 32-bit host division before the range
  // check could catch it.
  int64_t divisor = static_cast<int16_t>(cpu.ReadRm16(i));
  int64_t dividend = static_cast<int32_t>(uint32_t{cpu.s.regs[kDX]} << 16 | cpu.s.regs[kAX]);
  if (divisor == 0) return cpu.Fault(kDivideError, i);
  int64_t quotient = dividend / divisor;
  if (quotient > 32767 || quotient < -32768) return cpu.Fault(kDivideError, i);
  cpu.s.regs[kAX] = static_cast<uint16_t>(quotient);
  cpu.s.regs[kDX] = static_cast<uint16_t>(dividend % divisor);
}

// The signed cast copies bit 7 through AH: AL = 80h gives AX = FF80h. No flags change.
void Cbw(Cpu& cpu, const Instruction&) {
  cpu.s.regs[kAX] = static_cast<uint16_t>(static_cast<int8_t>(cpu.s.Byte(0)));
}
void Cwd(Cpu& cpu, const Instruction&) {
  cpu.s.regs[kDX] = (cpu.s.regs[kAX] & 0x8000) ? 0xFFFF : 0;
}

// Sets SF, ZF and PF from an 8-bit result, keeping the other flags.
void SetSignZeroParity(CpuState& s, uint8_t value, uint16_t others) {
  // CF, AF and the rest come through from `others`, so a caller has to put its new values there
  // first.
  uint16_t flags = others & ~(kSF | kZF | kPF);
  if (value & 0x80) flags |= kSF;
  if (value == 0) flags |= kZF;
  if (EvenParity(value)) flags |= kPF;
  s.SetFlags(flags);
}

// An 8086 checks the high digit against 9Fh rather than 99h when AF is set.
uint8_t HighDigitLimit(bool af) { return af ? 0x9F : 0x99; }

void Daa(Cpu& cpu, const Instruction&) {
  CpuState& s = cpu.s;
  uint8_t al = s.Byte(0);
  bool cf = s.Cf(), af = s.Af();
  uint8_t adjusted = al;
  // 38h + 45h leaves 7Dh: the low digit is above 9, so 6 is added and AL becomes 83h.
  if ((al & 0x0F) > 9 || af) {
    adjusted += 6;
    af = true;
  }
  // Tests the original AL and the AF from before this instruction; the local af may just have been
  // set above. 90h + 90h leaves 20h with CF, and adding 60h gives 80h with the carry kept.
  if (al > HighDigitLimit(s.Af()) || cf) {
    adjusted += 0x60;
    cf = true;
  }
  s.Byte(0) = adjusted;
  uint16_t flags = s.Flags() & ~(kCF | kAF);
  SetSignZeroParity(s, adjusted, flags | (cf ? kCF : 0) | (af ? kAF : 0));
}
void Das(Cpu& cpu, const Instruction&) {
  CpuState& s = cpu.s;
  uint8_t al = s.Byte(0);
  bool cf = s.Cf(), af = s.Af();
  uint8_t adjusted = al;
  // 42h - 15h leaves 2Dh with AF set; taking off 6 gives 27h.
  if ((al & 0x0F) > 9 || af) {
    adjusted -= 6;
    af = true;
  }
  // As in Daa, the old AL and old AF decide. 10h - 20h leaves F0h with CF, which becomes 90h with
  // the borrow kept.
  if (al > HighDigitLimit(s.Af()) || cf) {
    adjusted -= 0x60;
    cf = true;
  }
  s.Byte(0) = adjusted;
  uint16_t flags = s.Flags() & ~(kCF | kAF);
  SetSignZeroParity(s, adjusted, flags | (cf ? kCF : 0) | (af ? kAF : 0));
}
void Aaa(Cpu& cpu, const Instruction&) {
  CpuState& s = cpu.s;
  // 8 + 5 leaves 0Dh: AL becomes 13h, is cut to 3 below, and AH takes the tens digit.
  bool adjust = (s.Byte(0) & 0x0F) > 9 || s.Af();
  if (adjust) {
    s.Byte(0) = static_cast<uint8_t>(s.Byte(0) + 6);
    // AL and AH are adjusted as separate bytes, so a carry out of AL + 6 does not reach AH: FAh
    // becomes 00h and AH still rises by just one.
    s.Byte(4) = static_cast<uint8_t>(s.Byte(4) + 1);
  }
  s.Byte(0) &= 0x0F;
  s.SetFlag(kAF | kCF, adjust);
}
void Aas(Cpu& cpu, const Instruction&) {
  CpuState& s = cpu.s;
  // 3 - 5 leaves FEh with AF set: AL becomes F8h, then 8, and AH loses one for the borrow.
  bool adjust = (s.Byte(0) & 0x0F) > 9 || s.Af();
  if (adjust) {
    s.Byte(0) = static_cast<uint8_t>(s.Byte(0) - 6);
    s.Byte(4) = static_cast<uint8_t>(s.Byte(4) - 1);
  }
  s.Byte(0) &= 0x0F;
  s.SetFlag(kAF | kCF, adjust);
}
void Aam(Cpu& cpu, const Instruction& i) {
  uint8_t base = i.imm & 0xFF;
  // The base is an immediate, so a program can encode zero; that faults like a division, before AL
  // or AH is changed.
  if (base == 0) return cpu.Fault(kDivideError, i);
  uint8_t al = cpu.s.Byte(0);
  // With base 10, AL = 63 splits into AH = 6 and AL = 3. The flags follow AL alone.
  cpu.s.Byte(4) = al / base;
  cpu.s.Byte(0) = al % base;
  cpu.s.SetResult(FlagSource::Logic, false, 0, 0, cpu.s.Byte(0));
}
void Aad(Cpu& cpu, const Instruction& i) {
  // The reverse of AAM: AH = 6 and AL = 3 with base 10 give 63. The sum wraps at 256, and storing
  // it as a whole word clears AH.
  uint8_t al = static_cast<uint8_t>(cpu.s.Byte(0) + cpu.s.Byte(4) * (i.imm & 0xFF));
  cpu.s.regs[kAX] = al;
  cpu.s.SetResult(FlagSource::Logic, false, 0, 0, al);
}
// SALC (undocumented): AL = CF ? FFh : 00h.
void Salc(Cpu& cpu, const Instruction&) { cpu.s.Byte(0) = cpu.s.Cf() ? 0xFF : 0x00; }

template <AluOp op>
void AddAluOp(OpcodeTable& t) {
  // Relies on AluOp following the encoding order: Sub is 5, so its six forms start at 28h and its
  // group entries use reg 5.
  const uint8_t base = static_cast<uint8_t>(op) << 3;
  t.Set(base + 0, &AluEbGb<op>, Operands::ModRm);
  t.Set(base + 1, &AluEvGv<op>, Operands::ModRm);
  t.Set(base + 2, &AluGbEb<op>, Operands::ModRm);
  t.Set(base + 3, &AluGvEv<op>, Operands::ModRm);
  t.Set(base + 4, &AluAlIb<op>, Operands::Imm8);
  t.Set(base + 5, &AluAxIv<op>, Operands::Imm16);
  const uint8_t reg = static_cast<uint8_t>(op);
  t.SetGroup(0x80, reg, &AluEbIb<op>, Operands::ModRmImm8);
  t.SetGroup(0x81, reg, &AluEvIv<op>, Operands::ModRmImm16);
  t.SetGroup(0x82, reg, &AluEbIb<op>, Operands::ModRmImm8);
  t.SetGroup(0x83, reg, &AluEvIv<op>, Operands::ModRmImm8Signed);
}

}  // namespace

// None of these entries is marked as ending a block. A divide error still leaves the block early,
// because Interrupt sets endBlock_.
void AddArithmetic(OpcodeTable& t) {
  AddAluOp<AluOp::Add>(t);
  AddAluOp<AluOp::Or>(t);
  AddAluOp<AluOp::Adc>(t);
  AddAluOp<AluOp::Sbb>(t);
  AddAluOp<AluOp::And>(t);
  AddAluOp<AluOp::Sub>(t);
  AddAluOp<AluOp::Xor>(t);
  AddAluOp<AluOp::Cmp>(t);
  t.Set(0x84, &TestEbGb, Operands::ModRm);
  t.Set(0x85, &TestEvGv, Operands::ModRm);
  t.Set(0xA8, &TestAlIb, Operands::Imm8);
  t.Set(0xA9, &TestAxIv, Operands::Imm16);
  for (uint8_t r = 0; r < 8; ++r) {
    t.Set(0x40 + r, &IncRegister, Operands::None);
    t.Set(0x48 + r, &DecRegister, Operands::None);
  }
  t.SetGroup(0xFE, 0, &IncEb, Operands::ModRm);
  t.SetGroup(0xFE, 1, &DecEb, Operands::ModRm);
  // Group FFh is shared: AddControlTransfers fills reg 2 to 5 with calls and jumps.
  t.SetGroup(0xFF, 0, &IncEv, Operands::ModRm);
  t.SetGroup(0xFF, 1, &DecEv, Operands::ModRm);
  // F6h/F7h reg 1 is TEST again on an 8086.
  for (uint8_t r : {0, 1}) {
    t.SetGroup(0xF6, r, &TestEbIb, Operands::ModRmImm8);
    t.SetGroup(0xF7, r, &TestEvIv, Operands::ModRmImm16);
  }
  t.SetGroup(0xF6, 2, &NotEb, Operands::ModRm);
  t.SetGroup(0xF7, 2, &NotEv, Operands::ModRm);
  t.SetGroup(0xF6, 3, &NegEb, Operands::ModRm);
  t.SetGroup(0xF7, 3, &NegEv, Operands::ModRm);
  t.SetGroup(0xF6, 4, &MulEb, Operands::ModRm);
  t.SetGroup(0xF7, 4, &MulEv, Operands::ModRm);
  t.SetGroup(0xF6, 5, &ImulEb, Operands::ModRm);
  t.SetGroup(0xF7, 5, &ImulEv, Operands::ModRm);
  t.SetGroup(0xF6, 6, &DivEb, Operands::ModRm);
  t.SetGroup(0xF7, 6, &DivEv, Operands::ModRm);
  t.SetGroup(0xF6, 7, &IdivEb, Operands::ModRm);
  t.SetGroup(0xF7, 7, &IdivEv, Operands::ModRm);
  // 69h and 6Bh differ only in the size of the encoded immediate, so one handler does for both.
  t.Set(0x69, &ImulGvEvIv, Operands::ModRmImm16);
  t.Set(0x6B, &ImulGvEvIv, Operands::ModRmImm8Signed);
  t.Set(0x98, &Cbw, Operands::None);
  t.Set(0x99, &Cwd, Operands::None);
  t.Set(0x27, &Daa, Operands::None);
  t.Set(0x2F, &Das, Operands::None);
  t.Set(0x37, &Aaa, Operands::None);
  t.Set(0x3F, &Aas, Operands::None);
  t.Set(0xD4, &Aam, Operands::Imm8);
  t.Set(0xD5, &Aad, Operands::Imm8);
  t.Set(0xD6, &Salc, Operands::None);
}

}  // namespace dosrun::cpu
