// Flag instructions, HLT, WAIT and segment-register-free odds and ends.
#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/opcode_table.h"

namespace dosrun::cpu {
namespace {

void Clc(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kCF, false); }
void Stc(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kCF, true); }
void Cmc(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kCF, !cpu.s.Cf()); }
void Cli(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kIF, false); }
void Sti(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kIF, true); }
void Cld(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kDF, false); }
void Std(Cpu& cpu, const Instruction&) { cpu.s.SetFlag(kDF, true); }
void Hlt(Cpu& cpu, const Instruction& i) { cpu.StopAt(StopKind::Halted, i); }
// No coprocessor to wait for.
void Wait(Cpu&, const Instruction&) {}

}  // namespace

// ESC (D8h-DFh) stays out of the table: with no coprocessor, a program that
// uses one stops at an invalid opcode instead of computing garbage.
void AddProcessorControl(OpcodeTable& t) {
  t.Set(0xF8, &Clc, Operands::None);
  t.Set(0xF9, &Stc, Operands::None);
  t.Set(0xF5, &Cmc, Operands::None);
  t.Set(0xFA, &Cli, Operands::None);
  t.Set(0xFB, &Sti, Operands::None);
  t.Set(0xFC, &Cld, Operands::None);
  t.Set(0xFD, &Std, Operands::None);
  t.Set(0xF4, &Hlt, Operands::None, true);
  t.Set(0x9B, &Wait, Operands::None);
}

}  // namespace dosrun::cpu
