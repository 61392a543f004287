#pragma once
#include <cstdint>
#include <string>

#include "parser/expressions/expression_parser.h"
#include "scanner/token.h"

namespace q7 {

struct Context;
struct Symbol;

// Emits the code of one reduced expression entry.
void GenerateEntry(Context& ctx, const ExprEntry& entry);
void EmitLoadConst(Context& ctx, uint16_t value);
void EmitLoadGlobal(Context& ctx, uint16_t address);
void EmitStringLiteral(Context& ctx, const std::string& text);
void EmitLocalOperand(Context& ctx, const Symbol& entry, bool addressFlag);
void EmitSymbolOperand(Context& ctx, Symbol& symbol, bool addressFlag);

}  // namespace q7
