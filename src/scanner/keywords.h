#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/keyword_list.h"

namespace q7 {

struct Scanner;

// Entries 1..36 hold the keywords; 0 and 37 are empty.
using KeywordTable = std::array<std::string_view, kKeywordTableSize>;
extern const KeywordTable LowerKeywords;
extern const KeywordTable UpperKeywords;

// The two hash indexes, built once at start, and for each table the
// characters its keywords start with: a word starting otherwise is no
// keyword, and is not hashed.
struct KeywordIndexTables {
  std::array<uint8_t, 256> Lower{};
  std::array<uint8_t, 256> Upper{};
  std::array<bool, 256> LowerStarts{};
  std::array<bool, 256> UpperStarts{};
};

// (c(last) * 13 + c(first) * 7 + length * 3) mod 255.
uint8_t KeywordHash(std::string_view s);

// Fills both indexes of the scanner from the two keyword tables.
void BuildKeywordIndex(Scanner& scan);
// Enters keywords 1..36 of both tables into their indexes; "(system error)
// hash collision" (without position) when two keywords of one table share a
// slot.
void FillKeywordIndex(KeywordIndexTables& index, const KeywordTable& lower, const KeywordTable& upper);

// Keyword index 1..36 of the table selected by $U, or 0.
Keyword LookupKeyword(Scanner& scan, std::string_view s);

// The active spelling of the keyword that s spells in other letter case
// ("IF" for "if" under $U+), or "" when s is no keyword in any case.
std::string KeywordInOtherCase(const Scanner& scan, std::string_view s);
// The keyword, in the case in use, that s misspells by an edit or two (a
// letter added, dropped or changed, two neighbours swapped): one edit for
// the short ones. Only a name written in the keywords' case is looked at,
// as the program's own names mostly are not; empty when none is near.
std::string KeywordMisspeltAs(const Scanner& scan, std::string_view s);

// The text of keyword i in the table that $U selects.
std::string ActiveKeyword(const Scanner& scan, Keyword index);

}  // namespace q7
