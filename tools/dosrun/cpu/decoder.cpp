/*
 * Turns the bytes at CS:IP into an Instruction holding a handler and its operand fields. Opcodes
 * builds the handler table on first use, and Decode looks up the opcode there once the prefixes
 * are collected. One Fetcher carries the read position through every step, so the steps must keep
 * the encoding's order: prefixes, opcode, ModRM, displacement, immediates; its final count is the
 * length. DecodeOperandFields enters the same chain at the displacement, relying on the fields an
 * earlier Decode left.
 */
#include "dosrun/cpu/decoder.h"

#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/cpu_state.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

constexpr uint8_t kTwoByteEscape = 0x0F;

// As an ordinary handler it stops the run when the instruction is executed, not when it is
// decoded.
void InvalidOpcode(Cpu& cpu, const Instruction& insn) {
  cpu.StopAt(StopKind::InvalidOpcode, insn);
}

OpcodeTable BuildTable() {
  OpcodeTable table;
  AddArithmetic(table);
  AddDataMoves(table);
  AddControlTransfers(table);
  AddStringInstructions(table);
  AddShiftsAndRotates(table);
  AddProcessorControl(table);
  return table;
}

// Reads instruction bytes from CS:IP on, wrapping within the segment.
class Fetcher {
 public:
  Fetcher(const Memory& memory, uint16_t cs, uint16_t ip) : memory_(memory), cs_(cs), ip_(ip) {}
  uint8_t Byte() { return memory_.Read8(LinearAddress(cs_, static_cast<uint16_t>(ip_ + count_++))); }
  uint16_t Word() {
    // The low byte needs its own statement: the operands of | have no fixed order, and each call
    // to Byte advances the position.
    uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  uint16_t Count() const { return count_; }

 private:
  const Memory& memory_;
  uint16_t cs_;
  uint16_t ip_;
  uint16_t count_ = 0;
};

uint16_t SignExtend(uint8_t b) { return static_cast<uint16_t>(static_cast<int8_t>(b)); }

void DecodeModRm(Fetcher& fetch, Instruction& insn) {
  uint8_t modrm = fetch.Byte();
  insn.mod = modrm >> 6;
  insn.reg = (modrm >> 3) & 7;
  insn.rm = modrm & 7;
}

// The displacement of a memory operand, and the registers it adds.
void DecodeDisplacement(Fetcher& fetch, Instruction& insn) {
  if (insn.mod == 3) return;
  // The slot where plain [BP] would be is a bare 16-bit address. Both base registers stay
  // kNoRegister, which adds 0, and the default segment is DS.
  if (insn.mod == 0 && insn.rm == 6) {
    insn.base = AddressBase::None;
    insn.disp = fetch.Word();
  } else {
    insn.base = static_cast<AddressBase>(insn.rm);
    static constexpr uint8_t kBaseA[8] = {kBX, kBX, kBP, kBP, kSI, kDI, kBP, kBX};
    static constexpr uint8_t kBaseB[8] = {kSI, kDI, kSI, kDI, kNoRegister, kNoRegister, kNoRegister,
                                          kNoRegister};
    insn.baseA = kBaseA[insn.rm];
    insn.baseB = kBaseB[insn.rm];
    // With mod 0 disp stays 0. A byte of FEh becomes FFFEh, which the 16-bit sum treats as minus
    // 2.
    if (insn.mod == 1) insn.disp = SignExtend(fetch.Byte());
    if (insn.mod == 2) insn.disp = fetch.Word();
  }
  bool stackBased = insn.base == AddressBase::BpSi || insn.base == AddressBase::BpDi ||
                    insn.base == AddressBase::Bp;
  if (!insn.segmentOverride) insn.segment = stackBased ? kSS : kDS;
}

void DecodeOperands(Fetcher& fetch, Operands operands, Instruction& insn) {
  switch (operands) {
    case Operands::None:
    case Operands::ModRm:
    case Operands::Group: break;
    case Operands::ModRmImm8:
    case Operands::Imm8: insn.imm = fetch.Byte(); break;
    case Operands::ModRmImm8Signed:
    case Operands::Imm8Signed: insn.imm = SignExtend(fetch.Byte()); break;
    case Operands::ModRmImm16:
    case Operands::Imm16: insn.imm = fetch.Word(); break;
    case Operands::Imm16Imm8:
      insn.imm = fetch.Word();
      insn.imm2 = fetch.Byte();
      break;
    case Operands::FarPointer:
      insn.imm = fetch.Word();
      insn.imm2 = fetch.Word();
      break;
  }
}

// Group counts because its reg field selects the handler. A layout with a ModRM byte that is not
// listed here would have that byte read as an operand.
bool HasModRm(Operands operands) {
  return operands == Operands::ModRm || operands == Operands::ModRmImm8 ||
         operands == Operands::ModRmImm8Signed || operands == Operands::ModRmImm16 ||
         operands == Operands::Group;
}

}  // namespace

const OpcodeTable& Opcodes() {
  static const OpcodeTable table = BuildTable();
  return table;
}

Instruction Decode(const Memory& memory, uint16_t cs, uint16_t ip) {
  const OpcodeTable& table = Opcodes();
  Fetcher fetch(memory, cs, ip);
  Instruction insn;
  // Instructions without a ModRM byte, such as XLAT, rely on this default; DecodeDisplacement
  // chooses again for memory operands.
  insn.segment = kDS;
  uint8_t opcode = 0;
  for (;;) {
    opcode = fetch.Byte();
    // This bounds the loop when memory holds nothing but prefixes: the 16th byte ends it, and the
    // length check below rejects the result.
    if (fetch.Count() > kLongestInstruction) break;
    switch (opcode) {
      // Here continue fetches the next byte, and a later override replaces an earlier one.
      case 0x26: insn.segment = kES; insn.segmentOverride = true; continue;
      case 0x2E: insn.segment = kCS; insn.segmentOverride = true; continue;
      case 0x36: insn.segment = kSS; insn.segmentOverride = true; continue;
      case 0x3E: insn.segment = kDS; insn.segmentOverride = true; continue;
      case 0xF0:
      case 0xF1: continue;  // LOCK, and its 8086 alias: nothing to lock here
      case 0xF2:
      case 0xF3: insn.rep = opcode; continue;
      default: break;
    }
    break;
  }
  OpcodeEntry entry = table.main[opcode];
  if (opcode == kTwoByteEscape) {
    opcode = fetch.Byte();
    entry = table.extended[opcode];
  }
  insn.opcode = opcode;
  insn.reg = opcode & 7;
  const bool modRm = HasModRm(entry.operands);
  if (modRm) DecodeModRm(fetch, insn);
  // The modRm flag was settled before this, as the reg field must be read to pick the member: FFh
  // with reg 6 becomes PushEv.
  if (entry.operands == Operands::Group) entry = table.group[opcode][insn.reg];
  // For C7 06 34 12 78 56 this is 2 and the length is 6, with 1234h in disp and 5678h in imm.
  insn.operandStart = static_cast<uint8_t>(fetch.Count());
  insn.operandLayout = static_cast<uint8_t>(entry.operands);
  if (modRm) DecodeDisplacement(fetch, insn);
  DecodeOperands(fetch, entry.operands, insn);
  insn.run = entry.run;
  insn.endsBlock = entry.endsBlock;
  insn.length = static_cast<uint8_t>(fetch.Count());
  // The length is tested again because operands can pass the limit after the prefixes stayed
  // within it.
  if (insn.run == nullptr || fetch.Count() > kLongestInstruction) {
    insn.run = &InvalidOpcode;
    insn.endsBlock = true;
    insn.operandStart = insn.length;  // any change decodes it again
  }
  return insn;
}

void DecodeOperandFields(const Memory& memory, uint16_t cs, uint16_t ip, Instruction& insn) {
  // The sum wraps at 16 bits, as Fetcher does. Handler, length and mod, reg and rm stay as Decode
  // left them.
  Fetcher fetch(memory, cs, static_cast<uint16_t>(ip + insn.operandStart));
  const auto layout = static_cast<Operands>(insn.operandLayout);
  if (HasModRm(layout)) DecodeDisplacement(fetch, insn);
  DecodeOperands(fetch, layout, insn);
}

}  // namespace dosrun::cpu
