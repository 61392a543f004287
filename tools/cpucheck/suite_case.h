#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cpucheck {

// A machine state as a suite case gives it: registers by name, bytes by
// linear address.
struct CaseState {
  std::map<std::string, uint16_t> regs;
  std::vector<std::pair<uint32_t, uint8_t>> ram;
};

struct SuiteCase {
  std::string name;
  std::vector<uint8_t> bytes;
  CaseState initial;
  CaseState final;  // only the registers that changed

  // The initial value of a register, or of the word at a linear address.
  uint16_t InitialRegister(const std::string& reg) const { return initial.regs.at(reg); }
  std::optional<uint16_t> InitialWord(uint32_t linear) const;
  // The final value of a register: changed or as it started.
  uint16_t FinalRegister(const std::string& reg) const;
};

// One suite file: its cases and the flags mask its opcode has.
struct SuiteFile {
  std::string stem;  // "00", "F6.7"
  uint16_t flagsMask = 0xFFFF;
  std::vector<SuiteCase> cases;
};

// Without metadata.json the flags that an opcode leaves undefined would be
// compared too, and fail by the hundred: such a file is refused.
class MissingMetadata : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws MissingMetadata when FILE exists and no metadata.json lies beside it.
void RequireMetadata(const std::filesystem::path& path);

// Reads FILE.json.gz and the flags mask for its opcode from metadata.json
// beside it. Throws std::runtime_error with the reason on a bad file.
SuiteFile ReadSuiteFile(const std::filesystem::path& path);

}  // namespace cpucheck
