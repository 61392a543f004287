#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parser/context.h"
#include "parser/expressions/expression_parser.h"
#include "scanner/token.h"

namespace q7 {

struct Symbol;

// The count of changes to what a name can be found as. Both tables only
// ever count up, so the sum changes whenever either does.
inline uint64_t LookupGeneration(const Context& ctx) { return ctx.Symbols->Changes() + ctx.Locals->Changes(); }

// Looks the name up and notes the answer in the lookup.
const NameLookup& LookUpNameAgain(const Context& ctx, std::string_view text, NameLookup& lookup);

// Looks an identifier entry's name up unless the answer it holds is still
// current; the expression parser asks for the same name more than once.
// Inline: an answer still current is most often what is asked for.
inline const NameLookup& LookUpName(const Context& ctx, std::string_view text, NameLookup& lookup) {
  if (lookup.Generation == LookupGeneration(ctx)) return lookup;
  return LookUpNameAgain(ctx, text, lookup);
}
// Emits the code of one reduced expression entry, whose text is given.
void GenerateEntry(Context& ctx, ExprEntry& entry, std::string_view text);
void EmitLoadConst(Context& ctx, uint16_t value);
void EmitLoadGlobal(Context& ctx, uint16_t address);
void EmitStringLiteral(Context& ctx, std::string_view text);
void EmitLocalOperand(Context& ctx, const Symbol& entry, bool addressFlag);
void EmitSymbolOperand(Context& ctx, Symbol& symbol, bool addressFlag);

}  // namespace q7
