#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "language_server/analysis.h"
#include "language_server/protocol_places.h"

namespace q7::language_server {

class Workspace;

// A symbol of a compile, as the features pass it around.
struct SymbolRef {
  const Analysis* analysis = nullptr;
  std::size_t index = 0;
  const compiler::Symbol& Get() const { return analysis->Result().Symbols[index]; }
};

// The symbol whose name stands at the place (a definition or a use).
std::optional<SymbolRef> SymbolAt(const Analysis& analysis, const SourcePlace& place);

// A library routine's definition in its library's source (putn in std.q7
// beside std.LIB); nothing when the source is not there.
std::optional<SymbolRef> LibraryDefinition(Workspace& workspace, const SymbolRef& routine);

// The comment above a symbol's definition; a library routine's from its
// library's source (its contract).
std::string CommentOf(Workspace& workspace, const SymbolRef& symbol);

// A parameter's default as a declaration shows it ("1", "'text'"); "" for none.
std::string DefaultOf(const compiler::Parameter& parameter);

// The symbol's declaration as written: "SUB area [2] VAR w*, h*, unit <1>".
std::string Declaration(const compiler::Symbol& symbol);

}  // namespace q7::language_server
