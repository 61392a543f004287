#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/report.h"
#include "platform/file_provider.h"
#include "platform/heap_meter.h"
#include "scanner/keywords.h"
#include "scanner/options.h"
#include "scanner/source_stack.h"
#include "scanner/token.h"

namespace q7 {

enum CharClass : uint8_t {
  ccEnd = 0,
  ccLetter = 1,
  ccBlank = 2,
  ccDigit = 3,
  ccDelimiter = 4,
  ccQuote = 5,
  ccBrace = 6,
  ccSymbol = 7,
  ccInvalid = 8,
};

// The fixed character-class table.
const std::array<CharClass, 256>& CharClasses();
inline CharClass ClassOf(char c) { return CharClasses()[static_cast<uint8_t>(c)]; }

// What the scanner works with: the sources, the options (directives change
// them), where to report, the heap meter, and the current token.
struct Scanner {
  Scanner(SourceStack& sources, Options& options, const Reporter& report, HeapMeter& heap)
      : Sources(sources), options(options), Report(report), Heap(heap) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  SourceStack& Sources;
  Options& options;
  const Reporter& Report;
  HeapMeter& Heap;
  Token token;
  KeywordIndexTables KeywordIndex;
  // Set by the parser while a subroutine is open: a text may not end there.
  bool InsideSubroutine = false;
  // The compile's listings, through which sources are looked up; none: a fresh look.
  platform::FileProvider* Files = nullptr;
};

// Reads the next token into scan.token (comments and directives skipped).
void NextToken(Scanner& scan);

// 0..15 for "0".."9", "A".."F"; "illegal number" otherwise.
uint8_t DigitValue(const Scanner& scan, char upper);

}  // namespace q7
