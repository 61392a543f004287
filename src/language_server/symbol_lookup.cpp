/*
 * Finds the symbol at a place in a source and renders it as text for the features. A SymbolRef
 * pairs an Analysis with an index into its symbol table, so it is good only while that Analysis
 * lives and keeps its result. Library routines take a second step: their definition and comment
 * come from a separate Analysis of the library's source, obtained from the workspace.
 */
#include "language_server/symbol_lookup.h"

#include "language_server/workspace.h"

namespace q7::language_server {

std::optional<SymbolRef> SymbolAt(const Analysis& analysis, const SourcePlace& place) {
  const Occurrence* occurrence = analysis.At(place.Path, place.Line, place.Column);
  // The place just after a name (where the cursor stands when it was typed) counts too.
  if (!occurrence && place.Column > 1) occurrence = analysis.At(place.Path, place.Line, place.Column - 1);
  if (!occurrence) return std::nullopt;
  return SymbolRef{&analysis, occurrence->Symbol};
}

// The library is matched by name among those the compile loaded, then the routine by name in that
// library's source. The result points into the source's Analysis, not the caller's, so its index
// must not be used with the caller's symbols.
std::optional<SymbolRef> LibraryDefinition(Workspace& workspace, const SymbolRef& routine) {
  const compiler::Symbol& symbol = routine.Get();
  if (symbol.Kind != compiler::SymbolKind::LibraryRoutine) return std::nullopt;
  for (const compiler::LoadedLibrary& library : routine.analysis->Result().Libraries) {
    if (library.Name != symbol.Library) continue;
    const Analysis* source = workspace.LibrarySource(library.File);
    if (!source) return std::nullopt;
    const auto& symbols = source->Result().Symbols;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      const bool routineKind = symbols[i].Kind == compiler::SymbolKind::Subroutine ||
                               symbols[i].Kind == compiler::SymbolKind::InlineRoutine;
      if (routineKind && symbols[i].Name == symbol.Name && symbols[i].Line > 0) return SymbolRef{source, i};
    }
  }
  return std::nullopt;
}

std::string CommentOf(Workspace& workspace, const SymbolRef& symbol) {
  // The comment above a parameter's line is its subroutine's.
  if (symbol.Get().Kind == compiler::SymbolKind::Parameter) return "";
  // The compile's own comment wins; the library's source is looked up only when that is empty.
  if (!symbol.Get().Comment.empty()) return symbol.Get().Comment;
  if (const auto definition = LibraryDefinition(workspace, symbol)) return definition->Get().Comment;
  return "";
}

// The text as written is preferred over the number, so a default keeps its spelling.
std::string DefaultOf(const compiler::Parameter& parameter) {
  if (!parameter.DefaultText.empty()) return parameter.DefaultText;
  return parameter.Default ? std::to_string(*parameter.Default) : "";
}

std::string Declaration(const compiler::Symbol& symbol) {
  switch (symbol.Kind) {
    case compiler::SymbolKind::Variable:
      // Sizes 2 and 0 are left out: a variable buf of size 10 reads "VAR buf[10]", one of size 2
      // just "VAR buf".
      return "VAR " + symbol.Name + (symbol.Size != 2 && symbol.Size != 0 ? "[" + std::to_string(symbol.Size) + "]" : "");
    case compiler::SymbolKind::Constant:
      return "CONST " + symbol.Name + " = " + symbol.Text;
    case compiler::SymbolKind::Parameter:
      return symbol.Name;
    case compiler::SymbolKind::InlineRoutine:
    case compiler::SymbolKind::Subroutine:
    case compiler::SymbolKind::LibraryRoutine:
      break;
  }
  // A library routine is shown as SUB, whichever kind its source defines. A priority of 0 or 1 is
  // not shown.
  std::string text = (symbol.Kind == compiler::SymbolKind::InlineRoutine ? "INLINE " : "SUB ") + symbol.Name;
  if (symbol.Priority > 1) text += " [" + std::to_string(symbol.Priority) + "]";
  for (std::size_t i = 0; i < symbol.Parameters.size(); ++i) {
    const compiler::Parameter& parameter = symbol.Parameters[i];
    text += i == 0 ? " VAR " : ", ";
    text += parameter.Name;
    if (parameter.Size != 2) text += "[" + std::to_string(parameter.Size) + "]";
    if (parameter.TakesArgument) text += "*";
    if (parameter.Default) text += " <" + DefaultOf(parameter) + ">";
  }
  return text;
}

}  // namespace q7::language_server
