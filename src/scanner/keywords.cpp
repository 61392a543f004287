#include "scanner/keywords.h"

#include <algorithm>

#include "diagnostics/report.h"
#include "scanner/scanner.h"

namespace q7 {

#define Q7_LOWER(index, lower, upper, name) lower,
#define Q7_UPPER(index, lower, upper, name) upper,
const KeywordTable LowerKeywords = {"", Q7_KEYWORDS(Q7_LOWER) ""};
const KeywordTable UpperKeywords = {"", Q7_KEYWORDS(Q7_UPPER) ""};
#undef Q7_LOWER
#undef Q7_UPPER

uint8_t KeywordHash(std::string_view s) {
  if (s.empty()) return 0;
  unsigned last = static_cast<uint8_t>(s.back());
  unsigned first = static_cast<uint8_t>(s.front());
  return static_cast<uint8_t>((last * 13 + first * 7 + s.size() * 3) % 255);
}

namespace {

// Keywords are a few letters long: a plain loop beats a call.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void EnterKeyword(std::array<uint8_t, 256>& index, std::string_view keyword, uint8_t i) {
  uint8_t& slot = index[KeywordHash(keyword)];
  if (slot != 0) FatalWithoutPosition("(system error) hash collision");
  slot = i;
}

}  // namespace

void FillKeywordIndex(KeywordIndexTables& index, const KeywordTable& lower, const KeywordTable& upper) {
  index.Lower.fill(0);
  index.Upper.fill(0);
  index.LowerStarts.fill(false);
  index.UpperStarts.fill(false);
  for (uint8_t i = 1; i <= kKeywordCount; ++i) {
    EnterKeyword(index.Lower, lower[i], i);
    EnterKeyword(index.Upper, upper[i], i);
    if (!lower[i].empty()) index.LowerStarts[static_cast<uint8_t>(lower[i].front())] = true;
    if (!upper[i].empty()) index.UpperStarts[static_cast<uint8_t>(upper[i].front())] = true;
  }
}

void BuildKeywordIndex(Scanner& scan) { FillKeywordIndex(scan.KeywordIndex, LowerKeywords, UpperKeywords); }

Keyword LookupKeyword(Scanner& scan, std::string_view s) {
  const auto& table = scan.options.U ? UpperKeywords : LowerKeywords;
  const auto& index = scan.options.U ? scan.KeywordIndex.Upper : scan.KeywordIndex.Lower;
  const auto& starts = scan.options.U ? scan.KeywordIndex.UpperStarts : scan.KeywordIndex.LowerStarts;
  if (s.empty() || !starts[static_cast<uint8_t>(s.front())]) return kwNone;
  uint8_t k = index[KeywordHash(s)];
  return (k != 0 && SameText(table[k], s)) ? static_cast<Keyword>(k) : kwNone;
}

std::string KeywordInOtherCase(const Scanner& scan, std::string_view s) {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (uint8_t i = 1; i <= kKeywordCount; ++i) {
    std::string active = ActiveKeyword(scan, static_cast<Keyword>(i));
    if (active.size() != s.size() || active == s) continue;
    if (std::equal(active.begin(), active.end(), s.begin(), [&](char a, char b) { return upper(a) == upper(b); }))
      return active;
  }
  return "";
}

std::string ActiveKeyword(const Scanner& scan, Keyword index) {
  const auto& table = scan.options.U ? UpperKeywords : LowerKeywords;
  return std::string(index < table.size() ? table[index] : "");
}

}  // namespace q7
