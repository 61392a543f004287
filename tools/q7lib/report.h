#pragma once
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"

namespace q7lib {

// The header line, one line per routine in file order, and a summary line.
void WriteListing(std::ostream& out, const std::string& fileName, const LibraryFile& file);

// One line per problem: "FILE: 0005h: error: message".
void WriteProblems(std::ostream& out, const std::string& fileName, const std::vector<Problem>& problems);

// "FILE: valid, 2 routines" or "FILE: 1 error, 2 warnings".
void WriteCheckSummary(std::ostream& out, const std::string& fileName, const LibraryFile& file);

// A routine's code decoded at its addresses in the library's own address
// space; with `linked`, also the frame a program wraps around its copy.
void WriteDisassembly(std::ostream& out, const NameRecord& routine, std::span<const uint8_t> fileBytes,
                      const Disassembler& disassembler, bool linked);

}  // namespace q7lib
