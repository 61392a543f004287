// cpucheck: runs cases of the 8086 single-step suite (FILE.json.gz, with
// metadata.json beside it) on dosrun's core, one instruction per case, and
// compares registers, flags under the suite's masks, and memory.
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "dosrun/cpu/cpu.h"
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

// Runs one case; returns an empty string when it passes, else what differed.
std::string RunCase(const cpucheck::SuiteFile& file, const cpucheck::SuiteCase& c, Memory& memory) {
  CpuState state;
  for (const RegisterSlot& reg : kRegisters) *reg.slot(state) = c.InitialRegister(reg.name);
  state.SetFlags(c.InitialRegister("flags"));
  for (const auto& [address, value] : c.initial.ram) memory.Bytes()[address & Memory::kMask] = value;

  dosrun::cpu::Cpu cpu(state, memory);
  dosrun::cpu::Stop stop = cpu.Step();

  std::string diff;
  char line[96];
  if (stop.kind != dosrun::cpu::StopKind::None) diff += " stopped";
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
               "usage: cpucheck FILE.json.gz...\n"
               "Runs 8086 single-step suite files on dosrun's core (metadata.json beside\n"
               "them gives the flags masks) and prints one line per file, then a total.\n"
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
  try {
    for (int a = 1; a < argc; ++a) cpucheck::RequireMetadata(argv[a]);
  } catch (const cpucheck::MissingMetadata& error) {
    std::fprintf(stderr, "cpucheck: %s\n", error.what());
    return 2;
  }
  Memory memory;
  long passed = 0, failed = 0, skipped = 0;
  bool unreadable = false;
  for (int a = 1; a < argc; ++a) {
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
      std::string diff = RunCase(file, c, memory);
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
