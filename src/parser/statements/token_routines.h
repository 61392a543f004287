#pragma once
#include <cstdint>
#include <string>

#include "scanner/keyword_list.h"

namespace q7 {

struct Context;
struct Symbol;

// The current token must be keyword k; it is given back for the statement
// loop. Otherwise "<keyword> expected".
void ExpectKeyword(Context& ctx, Keyword keyword);
// NextToken; its text must be exactly ch, else "<ch> expected".
void ExpectChar(Context& ctx, char ch);
// NextToken; on ch reads one token further and returns true, else gives the
// token back and returns false.
bool AcceptChar(Context& ctx, char ch);
// "[" n "]" when present, else 0.
uint16_t ReadSizeSuffix(Context& ctx);
// Expands a constant; the token must then be an identifier or a string.
void ExpectIdentifier(Context& ctx);
bool AcceptStar(Context& ctx);
void ReadExportMark(Context& ctx, Symbol& symbol);
// Fatal with the open construct's own message, or the given one.
[[noreturn]] void StatementError(Context& ctx, const std::string& message, Keyword kind);
// The kind of the top frame, kwNone for an empty block stack.
Keyword TopKind(Context& ctx);

}  // namespace q7
