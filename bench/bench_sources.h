#pragma once
#include <filesystem>
#include <string>

namespace bench {

// Sources the benchmarks compile. Each grows with its count; the doubling
// figures compile a count and twice that count.

// Subroutines with loops, conditionals, expressions and strings, each
// called from main: the ordinary program, at the size limit near 320.
std::string ProgramOfSubroutines(int subroutines);
// count global variables, the last one used.
std::string ProgramOfVariables(int count);
// count variables with names of 250 characters that differ at the end.
std::string ProgramOfLongNames(int count);
// count named constants, each used once.
std::string ProgramOfConstants(int count);
// main calls count subroutines that are defined after it.
std::string ProgramOfForwardCalls(int count);
// A program of about `bytes` bytes that is comments all but a few lines.
std::string ProgramOfComments(std::size_t bytes);

// How a program reaches its used modules.
enum class ModuleShape {
  SideBySide,  // the main file uses every module in one list
  Chain,       // the main file uses the first, each uses the next
  LowerCase,   // side by side, but the files are named in lower case
};
// Writes prog.q7 and its count used modules into dir.
void WriteProgramOfModules(const std::filesystem::path& dir, ModuleShape shape, int count);
// Writes prog.q7 and its count used libraries into dir: each is built by the
// compiler into a file named in lower case (l0.lib), which the USE names in
// capitals (L0).
void WriteProgramOfLibraries(const std::filesystem::path& dir, int count, const std::string& runCompiler);

void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace bench
