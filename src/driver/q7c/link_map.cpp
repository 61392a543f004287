/*
 * Formats the placements as text, one line each in the order given; sorting is left to the caller.
 */
#include "driver/q7c/link_map.h"

#include <cstdio>

namespace q7c {
namespace {

const char* KindName(q7::compiler::PlacementKind kind) {
  switch (kind) {
    case q7::compiler::PlacementKind::Subroutine: return "sub";
    case q7::compiler::PlacementKind::Variable: return "var";
    case q7::compiler::PlacementKind::RoutineCalled: return "call";
    case q7::compiler::PlacementKind::RoutineCopied: return "copy";
  }
  return "";
}

}  // namespace

std::string LinkMap(const std::vector<q7::compiler::Placement>& placements) {
  std::string text;
  for (const q7::compiler::Placement& e : placements) {
    char head[16];
    // Even a size of eight digits fits: 4 + 1 + 8 + 1 characters and the terminator take 15 of the
    // 16 bytes.
    std::snprintf(head, sizeof head, "%04X %04X ", e.Address, static_cast<unsigned>(e.Size));
    text += head + std::string(KindName(e.Kind)) + " " + e.Name + (e.Library.empty() ? "" : " " + e.Library) + "\n";
  }
  return text;
}

}  // namespace q7c
