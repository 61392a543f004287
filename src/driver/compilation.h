#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/target_naming.h"
#include "parser/compile_source.h"

namespace q7 {

struct Context;

// Whether creating the compilation clears the screen (only ever a terminal).
enum class ScreenClear { IfTerminal, Never };

// The one compilation of a run: created after the start sequence, it
// compiles the source named on the command line and writes the target.
class Compilation {
 public:
  Compilation(Context& ctx, ScreenClear clear);

  // Forms the names, compiles the source, writes the target. A failure
  // leaves every existing file as it was and the error goes on.
  void Run(const std::vector<std::string>& args);
  void Run(const FileNames& names);

  // The two halves of Run, for a front end that writes more files: each of
  // them before the target, so that a failure there changes no file either.
  CompiledImage Compile(const FileNames& names);
  void WriteTarget(const FileNames& names, const CompiledImage& image);
  // Stops when `output` names a file the compile read.
  void RefuseOverwritingInputs(const FileNames& names, const std::string& output);

  // Prints the memory report, then releases the global symbol table.
  void Done();

  int32_t StartFree() const { return startFree_; }

 private:
  Context& ctx_;
  int32_t startFree_;
};

}  // namespace q7
