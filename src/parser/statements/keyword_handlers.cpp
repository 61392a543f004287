#include "parser/statements/keyword_handlers.h"

#include "diagnostics/report.h"
#include "parser/context.h"

namespace q7 {
namespace {

// The empty first and last slots of the keyword tables.
void HandleEmptySlot(Context& ctx) { Fatal(ctx.Report, "error in statement"); }

}  // namespace

// asm is reserved and has no statement.
void HandleAsm(Context& ctx) { Fatal(ctx.Report, "error in statement"); }

#define Q7_HANDLER_ENTRY(index, lower, upper, name) &Handle##name,
const std::array<StatementHandler, kKeywordTableSize> KeywordHandlers = {
    &HandleEmptySlot, Q7_KEYWORDS(Q7_HANDLER_ENTRY) & HandleEmptySlot};
#undef Q7_HANDLER_ENTRY

}  // namespace q7
