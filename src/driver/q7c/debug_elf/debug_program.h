#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the debug information of a program tells: its image, where each
// statement's code starts, and the subroutines, variables and library
// routines placed in it. Addresses are run-time offsets in the program's
// segment.
namespace q7c::debug {

struct Location {
  uint16_t file = 0;  // index into DebugProgram::files
  uint32_t line = 0;  // 1-based; 0 when unknown
};

struct Variable {
  std::string name;
  Location at;
  uint16_t address = 0;  // a global's address; a parameter's displacement from BP, or its static slot
  uint32_t size = 2;     // 2 a word, 1 a byte, else that many bytes
};

struct Parameter : Variable {
  bool argument = false;  // "*": takes a value from the caller; else a local
};

struct Subroutine {
  std::string name;
  Location at;
  uint16_t low = 0;
  uint16_t high = 0;  // one past its last byte
  std::vector<Parameter> parameters;
  bool outermost = false;  // main: its caller is the start-up code
};

// A library routine placed once and called: a symbol and a frame, no lines.
struct Routine {
  std::string name;
  uint16_t low = 0;
  uint16_t high = 0;
};

struct LineRow {
  uint16_t address = 0;  // the first byte of a run of one line's code
  uint16_t end = 0;      // one past its last byte
  Location at;
};

struct DebugProgram {
  std::vector<uint8_t> image;
  uint16_t loadAddress = 0x100;
  std::vector<std::string> files;  // as opened
  std::string folder;              // where the names of files are relative to
  std::string producer;
  std::vector<LineRow> lines;      // by address
  std::vector<Subroutine> subroutines;
  std::vector<Variable> variables;
  std::vector<Routine> routines;
};

// The ELF32 i386 file of a program: its image at its load address, symbols,
// DWARF line, info and frame sections, and the script that tells gdb the
// code is 16-bit.
std::vector<uint8_t> WriteElf(const DebugProgram& program);

}  // namespace q7c::debug
