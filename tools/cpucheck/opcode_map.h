#pragma once
#include <filesystem>
#include <string>

namespace cpucheck {

// The opcode map of the core: one row per entry of the decoder's table
// (opcode, mnemonic from the suite's files in `suite`, handler, file, and
// whether it ends a block), as the page tools/dosrun/cpu/OPCODES.md holds it.
std::string OpcodeMap(const std::filesystem::path& suite);

}  // namespace cpucheck
