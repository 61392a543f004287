/*
 * Turns words into keyword numbers and finds near misses for words that are no keyword.
 * BuildKeywordIndex must run before LookupKeyword: until then the start flags in the scanner are
 * all false and no word is recognised. A lookup goes from first character to hash slot to text
 * comparison. The two functions that find near misses use no index; they walk the keywords through
 * ActiveKeyword, which follows the same option U.
 */
#include "scanner/keywords.h"

#include <algorithm>

#include "diagnostics/report.h"
#include "scanner/scanner.h"

namespace q7 {

#define Q7_LOWER(index, lower, upper, name) lower,
#define Q7_UPPER(index, lower, upper, name) upper,
// The leading empty entry moves the first keyword to 1, so that 0 in an index slot can mean free.
const KeywordTable LowerKeywords = {"", Q7_KEYWORDS(Q7_LOWER) ""};
const KeywordTable UpperKeywords = {"", Q7_KEYWORDS(Q7_UPPER) ""};
#undef Q7_LOWER
#undef Q7_UPPER

uint8_t KeywordHash(std::string_view s) {
  if (s.empty()) return 0;
  unsigned last = static_cast<uint8_t>(s.back());
  unsigned first = static_cast<uint8_t>(s.front());
  // For "if": 102 * 13 + 105 * 7 + 2 * 3 = 2067, and 2067 % 255 = 27. Inner letters do not count,
  // so keywords of equal length with the same first and last letters collide.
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
  // EnterKeyword takes any nonzero slot for a collision, so a second fill would fail without this
  // clearing.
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
  // Table, index and start flags must come from the same case, as a slot number only has meaning
  // in its own table.
  const auto& table = scan.options.U ? UpperKeywords : LowerKeywords;
  const auto& index = scan.options.U ? scan.KeywordIndex.Upper : scan.KeywordIndex.Lower;
  const auto& starts = scan.options.U ? scan.KeywordIndex.UpperStarts : scan.KeywordIndex.LowerStarts;
  if (s.empty() || !starts[static_cast<uint8_t>(s.front())]) return kwNone;
  uint8_t k = index[KeywordHash(s)];
  // Other words can hash to a keyword's slot, so only the text decides.
  return (k != 0 && SameText(table[k], s)) ? static_cast<Keyword>(k) : kwNone;
}

std::string KeywordInOtherCase(const Scanner& scan, std::string_view s) {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (uint8_t i = 1; i <= kKeywordCount; ++i) {
    std::string active = ActiveKeyword(scan, static_cast<Keyword>(i));
    // std::equal reads as many characters of s as active has, so the lengths must agree first.
    if (active.size() != s.size() || active == s) continue;
    if (std::equal(active.begin(), active.end(), s.begin(), [&](char a, char b) { return upper(a) == upper(b); }))
      return active;
  }
  return "";
}

namespace {

// The edits that turn a into b, a swap of neighbours counting as one; the
// strings are a keyword's length give or take two.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Not checked here: KeywordMisspeltAs passes at most 10 characters and a keyword at most two
  // longer, so 12.
  constexpr std::size_t kMax = 16;
  std::size_t d[kMax + 1][kMax + 1];
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // "fi" against "if" costs 2 by single edits, but d[0][0] + 1 = 1 as a swap.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string KeywordMisspeltAs(const Scanner& scan, std::string_view s) {
  if (s.size() < 2 || s.size() > 10) return "";
  const bool upper = scan.options.U;
  for (char c : s) {
    if (!(upper ? (c >= 'A' && c <= 'Z') : (c >= 'a' && c <= 'z'))) return "";
  }
  // Of keywords as near, the one that begins as s does for longest: NEX is
  // NEXT rather than NEW.
  auto prefix = [s](const std::string& keyword) {
    std::size_t n = 0;
    while (n < s.size() && n < keyword.size() && s[n] == keyword[n]) ++n;
    return n;
  };
  std::string best;
  // One above the largest limit, so the first keyword within its limit wins without a prefix
  // comparison.
  std::size_t bestDistance = 3;
  for (uint8_t i = 1; i <= kKeywordCount; ++i) {
    std::string active = ActiveKeyword(scan, static_cast<Keyword>(i));
    const std::size_t shorter = std::min(active.size(), s.size()), longer = std::max(active.size(), s.size());
    // Each edit changes the length by at most one, so a larger gap cannot be closed in two.
    if (longer - shorter > 2) continue;
    const std::size_t limit = shorter >= 4 ? 2 : 1;
    const std::size_t distance = EditDistance(s, active);
    if (distance <= limit && (distance < bestDistance || (distance == bestDistance && prefix(active) > prefix(best)))) {
      best = std::move(active);
      bestDistance = distance;
    }
  }
  return best;
}

std::string ActiveKeyword(const Scanner& scan, Keyword index) {
  const auto& table = scan.options.U ? UpperKeywords : LowerKeywords;
  // Index 0 gives the empty entry, and an index past the table gives empty text too.
  return std::string(index < table.size() ? table[index] : "");
}

}  // namespace q7
