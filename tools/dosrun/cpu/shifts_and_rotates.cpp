// ROL, ROR, RCL, RCR, SHL, SHR, SAR by 1, by CL and (80186) by an
// immediate. Counts are taken modulo 32 as from the 80186 on.
#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

// Leaves counts of 0 to 31: a CL of 33 shifts once, while 32 becomes 0, which Shift treats as
// nothing to do.
constexpr uint8_t kCountMask = 0x1F;

// The order is that of the ModRM reg field, 0 to 7, because AddShift casts the value to the group
// index. Sal, at 6, does the same work as Shl, at 4.
enum class ShiftOp : uint8_t { Rol, Ror, Rcl, Rcr, Shl, Shr, Sal, Sar };

// One bit at a time, as the 8086 microcode does; counts are small.
template <ShiftOp op, bool W>
void Shift(Cpu& cpu, const Instruction& i, uint8_t count) {
  // A zero count leaves the operand unwritten and the flags, CF and OF included, as they were.
  if (count == 0) return;
  constexpr uint32_t msb = W ? 0x8000 : 0x80;
  constexpr uint32_t mask = W ? 0xFFFF : 0xFF;
  CpuState& s = cpu.s;
  uint32_t v = W ? cpu.ReadRm16(i) : cpu.ReadRm8(i);
  bool cf = s.Cf();
  // Worked out anew on each pass, so the last one decides OF.
  bool of = false;
  for (uint8_t n = 0; n < count; ++n) {
    switch (op) {
      case ShiftOp::Rol:
        cf = (v & msb) != 0;
        v = ((v << 1) | cf) & mask;
        of = ((v & msb) != 0) != cf;
        break;
      case ShiftOp::Ror:
        cf = (v & 1) != 0;
        v = (v >> 1) | (cf ? msb : 0);
        of = ((v & msb) != 0) != ((v & (msb >> 1)) != 0);
        break;
      case ShiftOp::Rcl: {
        bool out = (v & msb) != 0;
        // The old CF enters at bit 0 before the bit shifted out replaces it; nine passes over a
        // byte thus bring back both the value and CF.
        v = ((v << 1) | cf) & mask;
        cf = out;
        of = ((v & msb) != 0) != cf;
        break;
      }
      case ShiftOp::Rcr: {
        bool out = (v & 1) != 0;
        v = (v >> 1) | (cf ? msb : 0);
        cf = out;
        of = ((v & msb) != 0) != ((v & (msb >> 1)) != 0);
        break;
      }
      case ShiftOp::Shl:
      case ShiftOp::Sal:
        cf = (v & msb) != 0;
        v = (v << 1) & mask;
        of = ((v & msb) != 0) != cf;
        break;
      case ShiftOp::Shr:
        // Taken before the shift, since OF is the old top bit.
        of = (v & msb) != 0;
        cf = (v & 1) != 0;
        v >>= 1;
        break;
      case ShiftOp::Sar:
        cf = (v & 1) != 0;
        // Copies the sign bit back in: 81h becomes C0h, with CF set.
        v = (v >> 1) | (v & msb);
        of = false;
        break;
    }
  }
  if (W) {
    cpu.WriteRm16(i, static_cast<uint16_t>(v));
  } else {
    cpu.WriteRm8(i, static_cast<uint8_t>(v));
  }
  constexpr bool rotates = op == ShiftOp::Rol || op == ShiftOp::Ror || op == ShiftOp::Rcl ||
                           op == ShiftOp::Rcr;
  // Shifts record their result for the other flags, which rotates leave alone. CF and OF are put
  // in afterwards, from the loop's last pass.
  if (!rotates) s.SetResult(FlagSource::Logic, W, 0, 0, v);
  uint16_t flags = s.Flags() & ~(kCF | kOF);
  s.SetFlags(static_cast<uint16_t>(flags | (cf ? kCF : 0) | (of ? kOF : 0)));
}

template <ShiftOp op, bool W>
void ShiftByOne(Cpu& cpu, const Instruction& i) { Shift<op, W>(cpu, i, 1); }
template <ShiftOp op, bool W>
void ShiftByCl(Cpu& cpu, const Instruction& i) { Shift<op, W>(cpu, i, cpu.s.Byte(1) & kCountMask); }
template <ShiftOp op, bool W>
void ShiftByImmediate(Cpu& cpu, const Instruction& i) {
  Shift<op, W>(cpu, i, i.imm & kCountMask);
}

template <ShiftOp op>
void AddShift(OpcodeTable& t) {
  const auto reg = static_cast<uint8_t>(op);
  t.SetGroup(0xD0, reg, &ShiftByOne<op, false>, Operands::ModRm);
  t.SetGroup(0xD1, reg, &ShiftByOne<op, true>, Operands::ModRm);
  t.SetGroup(0xD2, reg, &ShiftByCl<op, false>, Operands::ModRm);
  t.SetGroup(0xD3, reg, &ShiftByCl<op, true>, Operands::ModRm);
  t.SetGroup(0xC0, reg, &ShiftByImmediate<op, false>, Operands::ModRmImm8);
  t.SetGroup(0xC1, reg, &ShiftByImmediate<op, true>, Operands::ModRmImm8);
}

}  // namespace

// Together these calls fill all eight reg slots of each of the six opcodes.
void AddShiftsAndRotates(OpcodeTable& t) {
  AddShift<ShiftOp::Rol>(t);
  AddShift<ShiftOp::Ror>(t);
  AddShift<ShiftOp::Rcl>(t);
  AddShift<ShiftOp::Rcr>(t);
  AddShift<ShiftOp::Shl>(t);
  AddShift<ShiftOp::Shr>(t);
  AddShift<ShiftOp::Sal>(t);
  AddShift<ShiftOp::Sar>(t);
}

}  // namespace dosrun::cpu
