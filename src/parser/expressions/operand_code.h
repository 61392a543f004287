#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parser/expressions/expression_parser.h"
#include "scanner/token.h"

namespace q7 {

struct Context;
struct Symbol;

// Looks an identifier entry's name up unless the answer it holds is still
// current; the expression parser asks for the same name more than once.
const NameLookup& LookUpName(const Context& ctx, std::string_view text, NameLookup& lookup);
// Emits the code of one reduced expression entry, whose text is given.
void GenerateEntry(Context& ctx, ExprEntry& entry, std::string_view text);
void EmitLoadConst(Context& ctx, uint16_t value);
void EmitLoadGlobal(Context& ctx, uint16_t address);
void EmitStringLiteral(Context& ctx, std::string_view text);
void EmitLocalOperand(Context& ctx, const Symbol& entry, bool addressFlag);
void EmitSymbolOperand(Context& ctx, Symbol& symbol, bool addressFlag);

}  // namespace q7
