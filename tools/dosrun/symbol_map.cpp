/*
 * Loads named address ranges from text and turns a code offset into a routine name plus a
 * hexadecimal distance. AddLine parses one line and, when its kind is code, keeps it under its
 * start address; Describe searches those entries.
 */
#include "dosrun/symbol_map.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace dosrun {
namespace {

bool IsDataKind(const std::string& kind) {
  return kind == "var" || kind == "const" || kind == "data";
}

template <typename Number>
bool ParseNumber(const std::string& text, int base, uint64_t limit, Number& value) {
  if (text.empty()) return false;
  size_t used = 0;
  unsigned long long parsed = 0;
  try {
    parsed = std::stoull(text, &used, base);
  } catch (const std::exception&) {
    return false;
  }
  // `used` catches trailing characters, as in "12x". Signs are rejected because stoull accepts
  // them and wraps negative numbers into unsigned ones.
  if (used != text.size() || parsed > limit || text[0] == '-' || text[0] == '+') return false;
  value = static_cast<Number>(parsed);
  return true;
}

}  // namespace

SymbolMap SymbolMap::Load(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw MapError("cannot read the map file " + file);
  SymbolMap map;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    map.AddLine(line, file + " line " + std::to_string(++number));
  }
  return map;
}

void SymbolMap::AddLine(const std::string& line, const std::string& where) {
  std::istringstream fields(line);
  std::string address, size, kind, name;
  if (!(fields >> address) || address[0] == '#' || address[0] == ';') return;
  // "0103h" as the docs write addresses is "0103".
  if (address.size() > 1 && (address.back() == 'h' || address.back() == 'H')) address.pop_back();
  uint16_t start = 0;
  uint32_t bytes = 0;
  if (!(fields >> size >> kind >> name) || !ParseNumber(address, 16, 0xFFFF, start) ||
      !ParseNumber(size, 16, 0x10000, bytes)) {
    throw MapError(where + ": expected ADDRESS SIZE KIND NAME (hexadecimal address and size)");
  }
  // Data lines are checked like code lines, then dropped. A second code symbol at the same address
  // replaces the first.
  if (!IsDataKind(kind)) code_[start] = Symbol{bytes, name};
}

// The nearest symbol that holds the offset: a routine copied in place lies
// inside the subroutine around it.
std::optional<std::string> SymbolMap::Describe(uint16_t offset) const {
  // With outer at 100h, size 40h, and inner at 110h, size 8, offset 120h is past the end of inner,
  // so the walk goes back to outer and gives "outer+20". A symbol of size 0 matches at its own
  // address alone.
  for (auto at = code_.upper_bound(offset); at != code_.begin();) {
    const auto& [start, symbol] = *--at;
    uint32_t into = offset - start;
    if (into >= symbol.size && !(into == 0 && symbol.size == 0)) continue;
    if (into == 0) return symbol.name;
    char text[16];
    std::snprintf(text, sizeof text, "+%X", into);
    return symbol.name + text;
  }
  return std::nullopt;
}

}  // namespace dosrun
