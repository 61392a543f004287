// cpucheck: runs cases of the 8086 single-step suite (FILE.json.gz, with
// metadata.json beside it) on dosrun's core, one instruction per case, and
// compares registers, flags under the suite's masks, and memory. With
// --blocks each case runs inside a cached block instead of as one step.
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "dosrun/cpu/cpu.h"
#include "dosrun/cpu/decoder.h"
#include "opcode_map.h"
#include "skipped_families.h"
#include "suite_case.h"

namespace {

using dosrun::cpu::CpuState;
using dosrun::cpu::Memory;

struct RegisterSlot {
  const char* name;
  uint16_t* (*slot)(CpuState& s);
};

const RegisterSlot kRegisters[] = {
    {"ax", [](CpuState& s) { return &s.regs[dosrun::cpu::kAX]; }},
    {"bx", [](CpuState& s) { return &s.regs[dosrun::cpu::kBX]; }},
    {"cx", [](CpuState& s) { return &s.regs[dosrun::cpu::kCX]; }},
    {"dx", [](CpuState& s) { return &s.regs[dosrun::cpu::kDX]; }},
    {"sp", [](CpuState& s) { return &s.regs[dosrun::cpu::kSP]; }},
    {"bp", [](CpuState& s) { return &s.regs[dosrun::cpu::kBP]; }},
    {"si", [](CpuState& s) { return &s.regs[dosrun::cpu::kSI]; }},
    {"di", [](CpuState& s) { return &s.regs[dosrun::cpu::kDI]; }},
    {"es", [](CpuState& s) { return &s.segs[dosrun::cpu::kES]; }},
    {"cs", [](CpuState& s) { return &s.segs[dosrun::cpu::kCS]; }},
    {"ss", [](CpuState& s) { return &s.segs[dosrun::cpu::kSS]; }},
    {"ds", [](CpuState& s) { return &s.segs[dosrun::cpu::kDS]; }},
    {"ip", [](CpuState& s) { return &s.ip; }},
};

constexpr uint8_t kHlt = 0xF4;

// Whether the case's instruction changes the byte at a linear address (the
// final bytes also list the unchanged ones around the instruction).
bool Stores(const cpucheck::SuiteCase& c, uint32_t linear) {
  for (const auto& [address, value] : c.final.ram) {
    if ((address & Memory::kMask) != linear) continue;
    for (const auto& [before, old] : c.initial.ram) {
      if ((before & Memory::kMask) == linear) return old != value;
    }
    return true;
  }
  return false;
}

// Runs the case's instruction as the first of a cached block: a HLT right
// after it ends a block that goes on, and a stop at the final CS:IP one
// that jumps or enters an interrupt; one that jumps to itself runs alone
// in its block, on a budget of one. False when the case leaves no room for
// that (it stores into the byte after the instruction), so that it is
// stepped. The byte there is put back afterwards.
bool RunInBlock(const cpucheck::SuiteCase& c, CpuState& state, Memory& memory) {
  using namespace dosrun::cpu;
  const uint16_t cs = state.segs[kCS], ip = state.ip;
  const Instruction insn = Decode(memory, cs, ip);
  const uint32_t after = LinearAddress(cs, static_cast<uint16_t>(ip + insn.length));
  const uint32_t final = LinearAddress(c.FinalRegister("cs"), c.FinalRegister("ip"));
  if (Stores(c, after)) return false;
  const uint8_t saved = memory.Bytes()[after];
  memory.Bytes()[after] = kHlt;
  const bool toItself = final == LinearAddress(cs, ip);
  const bool watch = final != after && !toItself;
  Cpu cpu(state, memory, watch ? final : 0, watch ? 1 : 0);
  uint64_t executed = 0;
  // Each pass of a repeated instruction counts: room for all of them.
  constexpr uint64_t kRoom = 2 + 0x10000;
  Stop stop = cpu.Run(toItself ? 1 : kRoom, executed, false, nullptr);
  memory.Bytes()[after] = saved;
  // Arriving at the HLT, or at the final CS:IP, counts that instruction.
  bool stoppedThere = toItself ? stop.kind == StopKind::Budget && executed == 1
                               : stop.kind == StopKind::Halted || stop.kind == StopKind::Watched;
  if (!stoppedThere) state.ip = static_cast<uint16_t>(~c.FinalRegister("ip"));
  return true;
}

// Runs one case; returns an empty string when it passes, else what differed.
std::string RunCase(const cpucheck::SuiteFile& file, const cpucheck::SuiteCase& c, Memory& memory,
                    bool inBlock) {
  CpuState state;
  for (const RegisterSlot& reg : kRegisters) *reg.slot(state) = c.InitialRegister(reg.name);
  state.SetFlags(c.InitialRegister("flags"));
  for (const auto& [address, value] : c.initial.ram) memory.Bytes()[address & Memory::kMask] = value;

  std::string diff;
  char line[96];
  if (!inBlock || !RunInBlock(c, state, memory)) {
    dosrun::cpu::Cpu cpu(state, memory);
    dosrun::cpu::Stop stop = cpu.Step();
    if (stop.kind != dosrun::cpu::StopKind::None) diff += " stopped";
  }
  for (const RegisterSlot& reg : kRegisters) {
    uint16_t want = c.FinalRegister(reg.name), got = *reg.slot(state);
    if (want != got) {
      std::snprintf(line, sizeof line, " %s=%04X (want %04X)", reg.name, got, want);
      diff += line;
    }
  }
  uint16_t want = c.FinalRegister("flags") & file.flagsMask;
  uint16_t got = state.Flags() & file.flagsMask;
  if (want != got) {
    std::snprintf(line, sizeof line, " flags=%04X (want %04X)", got, want);
    diff += line;
  }
  for (const auto& [address, value] : c.final.ram) {
    uint8_t byte = memory.Bytes()[address & Memory::kMask];
    if (byte != value) {
      std::snprintf(line, sizeof line, " [%05X]=%02X (want %02X)", address, byte, value);
      diff += line;
    }
  }
  // Leave the memory zeroed for the next case.
  for (const auto& [address, value] : c.initial.ram) memory.Bytes()[address & Memory::kMask] = 0;
  for (const auto& [address, value] : c.final.ram) memory.Bytes()[address & Memory::kMask] = 0;
  return diff;
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: cpucheck [--blocks] FILE.json.gz...\n"
               "       cpucheck --opcode-map SUITE_FOLDER  (prints the core's opcode map)\n"
               "Runs 8086 single-step suite files on dosrun's core (metadata.json beside\n"
               "them gives the flags masks) and prints one line per file, then a total.\n"
               "--blocks runs each case inside a cached block, as programs run, rather\n"
               "than as a single step.\n"
               "Exit status 1 when a case fails, 2 when a file has no metadata.json\n"
               "beside it. Families where this core differs from an 8086 by design are\n"
               "skipped:\n");
  size_t count = 0;
  const cpucheck::SkippedFamily* families = cpucheck::SkippedFamilies(count);
  for (size_t i = 0; i < count; ++i) {
    std::fprintf(out, "  %s: %s\n", families[i].name, families[i].reason);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    Usage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--opcode-map") == 0 && argc == 3) {
    std::fputs(cpucheck::OpcodeMap(argv[2]).c_str(), stdout);
    return 0;
  }
  const bool inBlock = std::strcmp(argv[1], "--blocks") == 0;
  const int first = inBlock ? 2 : 1;
  try {
    for (int a = first; a < argc; ++a) cpucheck::RequireMetadata(argv[a]);
  } catch (const cpucheck::MissingMetadata& error) {
    std::fprintf(stderr, "cpucheck: %s\n", error.what());
    return 2;
  }
  Memory memory;
  long passed = 0, failed = 0, skipped = 0;
  bool unreadable = false;
  for (int a = first; a < argc; ++a) {
    cpucheck::SuiteFile file;
    try {
      file = cpucheck::ReadSuiteFile(argv[a]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "cpucheck: %s\n", error.what());
      unreadable = true;
      continue;
    }
    long filePassed = 0, fileFailed = 0, fileSkipped = 0;
    std::string firstFailure;
    std::set<std::string> skippedFamilies;
    for (const cpucheck::SuiteCase& c : file.cases) {
      if (const cpucheck::SkippedFamily* family = cpucheck::SkippedFamilyOf(file, c)) {
        skippedFamilies.insert(family->name);
        ++fileSkipped;
        continue;
      }
      std::string diff = RunCase(file, c, memory, inBlock);
      if (diff.empty()) {
        ++filePassed;
      } else {
        if (fileFailed++ == 0) firstFailure = "; first: " + c.name + ":" + diff;
      }
    }
    std::string families;
    for (const std::string& name : skippedFamilies) families += (families.empty() ? " (" : ", ") + name;
    if (!families.empty()) families += ")";
    std::printf("%s: %ld passed, %ld failed, %ld skipped%s%s\n", file.stem.c_str(), filePassed,
                fileFailed, fileSkipped, families.c_str(), firstFailure.c_str());
    passed += filePassed;
    failed += fileFailed;
    skipped += fileSkipped;
  }
  std::printf("%ld passed, %ld failed, %ld skipped\n", passed, failed, skipped);
  return failed > 0 || unreadable ? 1 : 0;
}
