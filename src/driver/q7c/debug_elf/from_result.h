#pragma once
#include <string>

#include "compiler/compiler.h"
#include "driver/q7c/debug_elf/debug_program.h"

namespace q7c::debug {

// The debug view of a compile: its line table without the bytes of
// variables and of library routines placed once (they belong to no
// statement), its subroutines with their parameters, its variables and the
// library routines it calls. `folder` is where the files' names start from.
DebugProgram FromResult(const q7::compiler::Result& result, const std::string& folder, const std::string& producer);

}  // namespace q7c::debug
