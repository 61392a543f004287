#pragma once
#include <cstdint>
#include <vector>

#include "driver/q7c/debug_elf/debug_program.h"

// The DWARF sections of a program's ELF file, one writer each. A compile
// unit is made per source file; its line program, ranges and entries
// describe the bytes of that file's code.
namespace q7c::debug {

// DWARF's numbers of the i386 registers the frames use.
inline constexpr uint8_t kRegEsp = 4, kRegEbp = 5, kRegEip = 8;

// The runs of code of one file: [begin, end) pairs by address.
using Ranges = std::vector<std::pair<uint16_t, uint16_t>>;
Ranges CodeRangesOf(const DebugProgram& program, uint16_t file);

struct LineSection {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> unitOffsets;  // by file
};
LineSection WriteLines(const DebugProgram& program);

struct InfoSections {
  std::vector<uint8_t> info, abbrev, ranges, locations;
};
InfoSections WriteInfo(const DebugProgram& program, const std::vector<uint32_t>& lineOffsets);

std::vector<uint8_t> WriteFrames(const DebugProgram& program);

}  // namespace q7c::debug
