/*
 * Lays out the memory and registers a .COM program finds at its start. BuildCommandTail makes the
 * tail first, and LoadComProgram later copies it into the PSP. LoadComProgram checks both sizes
 * before its first write, so a refused program leaves the machine unchanged.
 */
#include "dosrun/loader.h"

#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

constexpr uint8_t kIret = 0xCF;
// The PSP has 127 bytes from 81h to FFh, and the closing carriage return takes one of them.
constexpr size_t kMaxTailLength = 126;

void InstallVectorsAndStubs(Machine& machine) {
  for (int vector = 0; vector < kVectorCount; ++vector) {
    // Vector 21h has its pointer at 0084h, which holds F000:0021, and its IRET at linear F0021h.
    // The run gets the vector number back from that stub address, so the offset must equal the
    // vector.
    uint32_t entry = kVectorTable + 4 * static_cast<uint32_t>(vector);
    machine.WriteWord(entry, static_cast<uint16_t>(vector));
    machine.WriteWord(entry + 2, kStubSegment);
    machine.WriteByte(kStubBase + static_cast<uint32_t>(vector), kIret);
  }
}

// An environment with no variables, followed by the program's path, as
// DOS 3 and later leave it.
void WriteEnvironment(Machine& machine, const std::string& programName) {
  // Two zeros end the empty variable list; the word 0001h counts the strings that follow, here
  // only the path.
  std::vector<uint8_t> block = {0, 0, 1, 0};
  std::string path = "C:\\" + programName;
  block.insert(block.end(), path.begin(), path.end());
  block.push_back(0);
  machine.Write(Linear(kEnvironmentSegment, 0), block);
}

void WritePsp(Machine& machine, const std::string& commandTail) {
  const uint32_t psp = Linear(kProgramSegment, 0);
  // Clearing must come first: it also sets the drive bytes of both file control blocks, and later
  // it would wipe the fields below.
  machine.Write(psp, std::vector<uint8_t>(kPspSize, 0));
  machine.WriteByte(psp + 0x00, 0xCD);  // INT 20h: a return to offset 0 ends the program
  machine.WriteByte(psp + 0x01, 0x20);
  machine.WriteWord(psp + 0x02, kMemoryTopSegment);
  machine.WriteWord(psp + 0x2C, kEnvironmentSegment);
  // Two empty file control blocks: drive 0 and blank names.
  for (uint32_t fcb : {0x5Cu, 0x6Cu}) {
    machine.Write(psp + fcb + 1, std::vector<uint8_t>(11, ' '));
  }
  // The length leaves out the carriage return: the tail " A B" stores 4 here and 0Dh at 85h.
  machine.WriteByte(psp + 0x80, static_cast<uint8_t>(commandTail.size()));
  machine.Write(psp + 0x81, std::vector<uint8_t>(commandTail.begin(), commandTail.end()));
  machine.WriteByte(psp + 0x81 + static_cast<uint32_t>(commandTail.size()), 0x0D);
}

void SetStartRegisters(Machine& machine) {
  for (Reg reg : {Reg::AX, Reg::BX, Reg::CX, Reg::DX, Reg::SI, Reg::DI, Reg::BP}) {
    machine.Set(reg, 0);
  }
  // CS first: Unicorn derives IP from CS and the linear start address.
  for (Reg reg : {Reg::CS, Reg::DS, Reg::ES, Reg::SS}) machine.Set(reg, kProgramSegment);
  machine.Set(Reg::SP, kInitialStackPointer);
  // A plain RET at the program's outermost level pops this word and so jumps to offset 0.
  machine.WriteWord(Linear(kProgramSegment, kInitialStackPointer), 0x0000);
  machine.Set(Reg::IP, kComLoadOffset);
  // Bit 1 of FLAGS is always set on x86.
  machine.Set(Reg::Flags, 0x0002 | kInterruptFlag);
}

void CheckTailLength(const std::string& commandTail) {
  if (commandTail.size() > kMaxTailLength) {
    throw LoadError("the command tail is longer than " + std::to_string(kMaxTailLength) + " bytes");
  }
}

}  // namespace

std::string BuildCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) tail += " " + argument;
  CheckTailLength(tail);
  return tail;
}

void LoadComProgram(Machine& machine, const std::vector<uint8_t>& image,
                    const std::string& commandTail, const std::string& programName,
                    uint32_t ticks) {
  if (image.size() > kMaxComImageSize) {
    throw LoadError("the program is larger than a .COM file can be (" +
                    std::to_string(kMaxComImageSize) + " bytes)");
  }
  // Checked again because a caller may pass a tail of its own; with 127 bytes the carriage return
  // would land at 100h, where the image starts.
  CheckTailLength(commandTail);
  InstallVectorsAndStubs(machine);
  machine.WriteWord(Linear(kBiosDataSegment, kTickCountOffset), ticks & 0xFFFF);
  machine.WriteWord(Linear(kBiosDataSegment, kTickCountOffset + 2), ticks >> 16);
  WriteEnvironment(machine, programName);
  WritePsp(machine, commandTail);
  machine.Write(Linear(kProgramSegment, kComLoadOffset), image);
  SetStartRegisters(machine);
}

}  // namespace dosrun
