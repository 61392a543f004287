#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "parser/target_kind.h"

namespace q7::test {

// The outcome of compiling one source text in a fresh context.
struct CompileResult {
  std::vector<uint8_t> image;  // the code from 100h, empty on error
  std::optional<CompileError> error;
  std::string warnings;  // what Warn printed
  TargetKind targetKind = TargetKind::Module;

  bool ok() const { return !error.has_value(); }
  // The bytes of the image from address `from` (100h-based) on, `count` of them.
  std::vector<uint8_t> At(uint16_t from, std::size_t count) const;
  // The report of the error, as the driver prints it, or "" when none.
  std::string Report() const { return error ? error->Report() : ""; }
};

// Writes `source` as `name` into a scratch folder (plus the extra files), and
// compiles it from inside that folder so that use finds its neighbours.
CompileResult CompileText(const std::string& source, const std::string& name = "prog.q7",
                          const std::vector<std::pair<std::string, std::string>>& extraFiles = {});

}  // namespace q7::test
