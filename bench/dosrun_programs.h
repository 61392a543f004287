#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A Q7 program of the runner's benchmark whose work grows with a count of
// repetitions: the source with REPS in place of the count.
struct RepeatedProgram {
  const char* name;     // also the module and file name, with the count after it
  const char* kind;     // what it stands for, in the table
  const char* source;   // MODULE NAME ... with REPS for the count
  int reps;             // R: the steady figures take 4R runs less R runs
};

// The five kinds: a sieve over a byte array, multiply/divide/modulo loops,
// recursive calls (by name and RECUR), byte copies (memcpy, strcpy, pokeb and
// peekb loops) and console output.
const std::vector<RepeatedProgram>& RepeatedPrograms();

// The source of `program` with its count and its module named `module`.
std::string SourceFor(const RepeatedProgram& program, const std::string& module, int reps);

// Loops that patch the next instruction's operand (inc byte [patch+1]; mov
// al, 0; loop) or store into data instead (inc byte [datum]), 40 x 65,536
// passes, then write 'k' and exit: .COM images.
std::vector<uint8_t> PatchingLoop(bool intoCode);

}  // namespace bench
