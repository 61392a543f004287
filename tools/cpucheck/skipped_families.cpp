/*
 * Decides whether a suite case falls into a family where this core and an 8086 differ by design.
 * SkippedFamilyOf tries the predicates in table order and returns the first match, while
 * SkippedFamilies hands out the same table for listing. Some predicates need the file's stem
 * alone, others also the case's registers, memory or bytes. The returned pointers lead into a
 * constant static table, so callers do not free them.
 */
#include "skipped_families.h"

#include <array>
#include <set>

namespace cpucheck {
namespace {

// The whole stem must match: "F6" does not match "F6.7".
bool FileIn(const SuiteFile& file, std::initializer_list<const char*> stems) {
  for (const char* stem : stems) {
    if (file.stem == stem) return true;
  }
  return false;
}

// Only the first two characters count, so "F6" covers "F6.0" and "F6.7" alike.
bool OpcodeIn(const SuiteFile& file, std::initializer_list<const char*> opcodes) {
  for (const char* opcode : opcodes) {
    if (file.stem.compare(0, 2, opcode) == 0) return true;
  }
  return false;
}

bool LaterOpcodes60To6F(const SuiteFile& file, const SuiteCase&) {
  return file.stem.size() >= 2 && file.stem[0] == '6';
}

bool LaterOpcodesC0C1C8C9(const SuiteFile& file, const SuiteCase&) {
  return OpcodeIn(file, {"C0", "C1", "C8", "C9"});
}

bool ShiftGroupReg6(const SuiteFile& file, const SuiteCase&) {
  return FileIn(file, {"D0.6", "D1.6", "D2.6", "D3.6"});
}

bool ShiftCountOf32OrMore(const SuiteFile& file, const SuiteCase& c) {
  // The count is CL, the low byte of CX: 0120h gives 32 and is covered, 0200h gives 0 and is not.
  return OpcodeIn(file, {"D2", "D3"}) && (c.InitialRegister("cx") & 0xFF) >= 32;
}

bool CoprocessorEscape(const SuiteFile& file, const SuiteCase&) {
  return OpcodeIn(file, {"D8", "D9", "DA", "DB", "DC", "DD", "DE", "DF"});
}

// The case ends in the divide-error handler whose address vector 0 holds.
bool DivideErrorFrame(const SuiteFile& file, const SuiteCase& c) {
  if (!OpcodeIn(file, {"F6", "F7", "D4"})) return false;
  // An interrupt vector holds the offset first and the segment after it. If the case's memory
  // lacks a byte of either word, the case is not covered.
  std::optional<uint16_t> ip = c.InitialWord(0), cs = c.InitialWord(2);
  return ip && cs && c.FinalRegister("ip") == *ip && c.FinalRegister("cs") == *cs;
}

bool RepeatedSignedDivide(const SuiteFile& file, const SuiteCase& c) {
  if (!FileIn(file, {"F6.7", "F7.7"})) return false;
  for (uint8_t b : c.bytes) {
    if (b == 0xF2 || b == 0xF3) return true;
    // Prefixes come before the opcode, so the walk ends there; otherwise the displacement byte F3
    // in F7 BE F3 00 would pass for a REP prefix.
    if (b == 0xF6 || b == 0xF7) break;
  }
  return false;
}

// The size must equal the number of entries: a spare element would have a null covers, which
// SkippedFamilyOf would call.
const std::array<SkippedFamily, 7> kFamilies{{
    {"opcodes 60h-6Fh", "Jcc aliases on the 8086; PUSHA, POPA, BOUND, PUSH imm, IMUL imm, INS and "
                        "OUTS in this core, as from the 80186 on",
     &LaterOpcodes60To6F},
    {"opcodes C0h, C1h, C8h, C9h", "RET/RETF aliases on the 8086; shifts by an immediate, ENTER "
                                   "and LEAVE in this core, as from the 80186 on",
     &LaterOpcodesC0C1C8C9},
    {"D0h-D3h reg 6", "SETMO/SETMOC on the 8086; SAL in this core, as on later processors",
     &ShiftGroupReg6},
    {"shift and rotate counts of 32 or more", "not masked on the 8086; this core takes counts "
                                              "modulo 32 as later processors and DOSBox do",
     &ShiftCountOf32OrMore},
    {"ESC D8h-DFh", "the 8086 reads the operand and goes on; with no coprocessor this core stops "
                    "at an invalid opcode rather than let a program compute garbage",
     &CoprocessorEscape},
    {"divide error frame", "the 8086 pushes the address after the division and the flags as it "
                           "changed them; this core pushes the faulting instruction's address, so "
                           "that fault reports name the division",
     &DivideErrorFrame},
    {"REP-prefixed IDIV", "the 8086 negates the quotient; this core ignores the prefix",
     &RepeatedSignedDivide},
}};

}  // namespace

const SkippedFamily* SkippedFamilyOf(const SuiteFile& file, const SuiteCase& c) {
  // Families can overlap, and the earlier entry wins: D2.6 with a count of 32 is reported as
  // "D0h-D3h reg 6".
  for (const SkippedFamily& family : kFamilies) {
    if (family.covers(file, c)) return &family;
  }
  return nullptr;
}

const SkippedFamily* SkippedFamilies(size_t& count) {
  count = kFamilies.size();
  return kFamilies.data();
}

}  // namespace cpucheck
