#include "language_server/token_extent.h"

#include "scanner/scanner.h"

namespace q7::language_server {
namespace {

// Bytes of a UTF-8 buffer above 7Fh count as letters, as the code page's
// letters do.
bool InName(char c) {
  const CharClass cls = ClassOf(c);
  return cls == ccLetter || cls == ccDigit || static_cast<unsigned char>(c) >= 0x80;
}

bool IsOperator(char c) { return ClassOf(c) == ccSymbol; }

}  // namespace

size_t TokenEnd(std::string_view line, size_t start) {
  if (start >= line.size()) return line.size();
  size_t end = start + 1;
  const char first = line[start];
  if (InName(first)) {
    while (end < line.size() && InName(line[end])) ++end;
  } else if (IsOperator(first)) {
    while (end < line.size() && IsOperator(line[end])) ++end;
  } else if (first == '\'') {
    while (end < line.size() && line[end] != '\'') ++end;
    if (end < line.size()) ++end;
  }
  return end;
}

std::string_view WordAround(std::string_view line, size_t at, size_t* wordStart) {
  if (at > line.size()) at = line.size();
  auto same = [&](size_t i) { return i < line.size() && (InName(line[i]) || IsOperator(line[i])); };
  // Which kind of word: the character at the place, else the one before it.
  size_t probe = same(at) ? at : (at > 0 && same(at - 1) ? at - 1 : line.size());
  if (probe == line.size()) return {};
  const bool name = InName(line[probe]);
  auto part = [&](size_t i) { return name ? InName(line[i]) : IsOperator(line[i]); };
  size_t start = probe, end = probe;
  while (start > 0 && part(start - 1)) --start;
  while (end < line.size() && part(end)) ++end;
  if (wordStart) *wordStart = start;
  return line.substr(start, end - start);
}

}  // namespace q7::language_server
