#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"

namespace q7lib {

// What would make a routine run wrong once a program copies its code range
// elsewhere: a call that leaves the range, an absolute address, and code
// that runs on into the bytes placed after its last statement (its strings
// and the copies of the routines it calls). One error per finding, at the
// file offset of the instruction, naming the routine.
std::vector<Problem> FindCodeHazards(const LibraryFile& file, std::span<const uint8_t> fileBytes,
                                     const Disassembler& disassembler);

}  // namespace q7lib
