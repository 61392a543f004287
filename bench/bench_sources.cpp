/*
 * Builds the q7 programs that the benchmarks compile, each stressing one thing and growing with a
 * count or a size in bytes. The single-file programs come back as text for the caller to write,
 * while the module and library programs are laid out in a folder as prog.q7 and the files it uses.
 * Names are numbered from 0, so the same arguments give the same text and no two declarations of a
 * kind clash.
 */
#include "bench_sources.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "process_timer.h"

namespace bench {
namespace {

// The operators the programs use, in machine code, so no library is needed.
constexpr const char* kOperators =
    "INLINE + [5] (0x5B, 0x03, 0xC3)\n"
    "INLINE < [6] (0x5B, 0x3B, 0xD8, 0x0F, 0x9C, 0xC0)\n";

std::string ModuleName(int i) { return "m" + std::to_string(i); }

}  // namespace

// A mix of loops, a branch, a string and shared variables in every subroutine. Main comes last and
// calls each of them, so all calls go backward.
std::string ProgramOfSubroutines(int subroutines) {
  std::ostringstream s;
  s << "MODULE bench\n" << kOperators << "VAR total, count;\n";
  for (int i = 0; i < subroutines; ++i) {
    s << "SUB f" << i << " VAR a*, b*, c <" << i << ">;\n";
    s << "  WHILE a < b DO a + 1; WEND\n";
    s << "  IF a < c THEN total + a; ELSE total + b; FI\n";
    s << "  CYCLE 3 DO count + 1; LOOP\n";
    s << "  FOR count IN 1..4, 9 DO total + count; NEXT\n";
    s << "  'text of subroutine " << i << "';\n";
    s << "RET\n";
  }
  s << "SUB main\n";
  for (int i = 0; i < subroutines; ++i) s << "  f" << i << " 1, 2;\n";
  s << "RET\nEND\n";
  return s.str();
}

// Main uses only the last variable, v7999 for a count of 8000. The count must be at least 1, or
// the name would be v-1.
std::string ProgramOfVariables(int count) {
  std::ostringstream s;
  s << "MODULE vars\n" << kOperators;
  for (int i = 0; i < count; ++i) s << "VAR v" << i << ";\n";
  s << "SUB main\n  v" << count - 1 << " + 1;\nRET\nEND\n";
  return s.str();
}

std::string ProgramOfLongNames(int count) {
  std::ostringstream s;
  s << "MODULE names\n";
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    // The filler shrinks as the number grows, which keeps every name at 250 characters: n, 248 x
    // and 7, or n, 245 x and 1999. Names differ only near their end, so telling two apart means
    // comparing almost all of both.
    s << "VAR n" << std::string(249 - number.size(), 'x') << number << ";\n";
  }
  s << "SUB main\nRET\nEND\n";
  return s.str();
}

std::string ProgramOfConstants(int count) {
  std::ostringstream s;
  s << "MODULE consts\n";
  for (int i = 0; i < count; ++i) s << "CONST c" << i << " = " << i << ";\n";
  s << "SUB main\n";
  for (int i = 0; i < count; ++i) s << "  c" << i << ";\n";
  s << "RET\nEND\n";
  return s.str();
}

// Main stands before the subroutines, so every call names one that is not yet declared.
std::string ProgramOfForwardCalls(int count) {
  std::ostringstream s;
  s << "MODULE calls\nSUB main\n";
  for (int i = 0; i < count; ++i) s << "  f" << i << ";\n";
  s << "RET\n";
  for (int i = 0; i < count; ++i) s << "SUB f" << i << "\nRET\n";
  s << "END\n";
  return s.str();
}

// Whole lines of 67 bytes are added until the size is reached, so the text passes it by at most 66
// bytes, plus 17 for the closing main.
std::string ProgramOfComments(std::size_t bytes) {
  const std::string line = "{ a comment line of the kind a well documented source is made of }\n";
  std::string s = "MODULE comments\n";
  s.reserve(bytes + 64);
  while (s.size() < bytes) s += line;
  s += "SUB main\nRET\nEND\n";
  return s;
}

// In a chain of 3, prog uses m0, m0 uses m1 and m1 uses m2, so each module is discovered only
// through the one before. The other shapes name all modules in prog and differ from each other
// only in the case of the file extension.
void WriteProgramOfModules(const std::filesystem::path& dir, ModuleShape shape, int count) {
  std::ostringstream prog;
  prog << "MODULE prog\nSUB main\nRET\nUSE ";
  if (shape == ModuleShape::Chain) {
    prog << ModuleName(0);
  } else {
    for (int i = 0; i < count; ++i) prog << (i ? ", " : "") << ModuleName(i);
  }
  prog << ";\nEND\n";
  WriteText(dir / "prog.q7", prog.str());
  for (int i = 0; i < count; ++i) {
    std::ostringstream m;
    m << "MODULE " << ModuleName(i) << "\nVAR v" << i << ";\nSUB p" << i << "\nRET\n";
    if (shape == ModuleShape::Chain && i + 1 < count) m << "USE " << ModuleName(i + 1) << ";\n";
    m << "END\n";
    const char* extension = shape == ModuleShape::LowerCase ? ".q7" : ".Q7";
    WriteText(dir / (ModuleName(i) + extension), m.str());
  }
}

// The program asks for L0 while the file is l0.lib, so the lookup has to bridge the difference in
// case. Each library is built by a compiler process of its own, and main calls one subroutine from
// each.
void WriteProgramOfLibraries(const std::filesystem::path& dir, int count, const std::string& runCompiler) {
  std::ostringstream prog;
  prog << "MODULE prog\nUSE ";
  for (int i = 0; i < count; ++i) prog << (i ? ", " : "") << "L" << i;
  prog << ";\nSUB main\n";
  for (int i = 0; i < count; ++i) prog << "  r" << i << ";\n";
  prog << "RET\nEND\n";
  WriteText(dir / "prog.q7", prog.str());
  for (int i = 0; i < count; ++i) {
    const std::string name = "l" + std::to_string(i);
    WriteText(dir / (name + ".q7"), "LIBRARY " + name + "\nSUB r" + std::to_string(i) + "* RET\nEND\n");
    if (RunProcess({runCompiler, name + ".q7", name + ".lib"}, dir).status != 0) {
      std::fprintf(stderr, "bench: library %s does not compile\n", name.c_str());
      std::exit(1);
    }
    // A source beside the program would be used in place of its library.
    std::filesystem::remove(dir / (name + ".q7"));
  }
}

// Binary mode writes the text byte for byte, so the file is as large as the string whose size the
// rows report. The stream closes within the statement, so the file is complete before a compiler
// reads it.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace bench
