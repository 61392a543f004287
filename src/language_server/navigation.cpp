/*
 * Answers where a symbol is defined and where it is used. Both requests look up the symbol at the
 * place in the analysis of the document's program and give null when there is none; DefinitionOf
 * turns a symbol into a location for both.
 */
#include "language_server/navigation.h"

#include "language_server/symbol_lookup.h"
#include "language_server/workspace.h"

namespace q7::language_server {
namespace {

Json DefinitionOf(Workspace& workspace, const SymbolRef& ref) {
  const compiler::Symbol& symbol = ref.Get();
  if (symbol.Line > 0) {
    return LocationAt(*ref.analysis, symbol.File, symbol.Line, symbol.Column,
                      static_cast<uint32_t>(symbol.Name.size()));
  }
  if (const auto definition = LibraryDefinition(workspace, ref)) {
    const compiler::Symbol& source = definition->Get();
    // The place lies in the library's source, so it goes with the analysis found there, not with
    // that of ref.
    return LocationAt(*definition->analysis, source.File, source.Line, source.Column,
                      static_cast<uint32_t>(source.Name.size()));
  }
  return nullptr;
}

}  // namespace

Json Definition(Workspace& workspace, const Json& params) {
  const Analysis& analysis = workspace.AnalysisFor(DocumentPath(params));
  const auto ref = SymbolAt(analysis, PlaceOf(analysis, params));
  if (!ref) return nullptr;
  return DefinitionOf(workspace, *ref);
}

Json References(Workspace& workspace, const Json& params) {
  const Analysis& analysis = workspace.AnalysisFor(DocumentPath(params));
  const auto ref = SymbolAt(analysis, PlaceOf(analysis, params));
  if (!ref) return nullptr;
  // Both levels have a default, so a request without a context includes the definition.
  const bool withDefinition = params.value("context", Json::object()).value("includeDeclaration", true);
  Json locations = Json::array();
  for (const auto& [path, occurrence] : analysis.OccurrencesOf(ref->index)) {
    if (occurrence.Definition && !withDefinition) continue;
    locations.push_back(LocationAt(analysis, path, occurrence.Line, occurrence.Column, occurrence.Length));
  }
  // A library routine is defined in its library's source, outside the program.
  if (withDefinition && ref->Get().Line == 0) {
    const Json definition = DefinitionOf(workspace, *ref);
    // When no definition is found, the uses alone are returned.
    if (!definition.is_null()) locations.insert(locations.begin(), definition);
  }
  return locations;
}

}  // namespace q7::language_server
