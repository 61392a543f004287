/*
 * Finds a warning by its flag name and checks the table's order at compile time.
 */
#include "diagnostics/warning_kinds.h"

namespace q7 {

// InfoOf indexes by kind, so a misplaced row would describe another warning.
static_assert([] {
  for (std::size_t i = 0; i < kWarnings.size(); ++i)
    if (static_cast<std::size_t>(kWarnings[i].kind) != i) return false;
  return true;
}(), "the warning table follows the order of WarningKind");

std::optional<WarningKind> WarningNamed(std::string_view name) {
  for (const WarningInfo& info : kWarnings) {
    if (name == info.name) return info.kind;
  }
  return std::nullopt;
}

}  // namespace q7
