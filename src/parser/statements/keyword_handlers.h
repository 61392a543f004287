/*
 * Declares a Handle function for each entry of Q7_KEYWORDS, so a listed keyword whose handler is
 * not defined fails to link.
 */
#pragma once
#include <array>

#include "scanner/keyword_list.h"

namespace q7 {

struct Context;

using StatementHandler = void (*)(Context&);

// Handlers by keyword index 0..37.
extern const std::array<StatementHandler, kKeywordTableSize> KeywordHandlers;

#define Q7_DECLARE_HANDLER(index, lower, upper, name) void Handle##name(Context& ctx);
Q7_KEYWORDS(Q7_DECLARE_HANDLER)
#undef Q7_DECLARE_HANDLER

}  // namespace q7
