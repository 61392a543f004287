/*
 * Turns one compile's symbol table into two answers, the document outline and the semantic token
 * stream. Both take the path from the request, get the Analysis for it from the workspace and keep
 * to places in that same document. The compiler's 1-based lines and byte columns become UTF-16
 * positions, through RangeAt for the outline and through the line index for the tokens. The
 * outline sorts its definitions first, because a subroutine's end is found from its successor;
 * each token is written as a difference from the one before.
 */
#include "language_server/outline.h"

#include "language_server/capabilities.h"
#include "language_server/symbol_lookup.h"
#include "language_server/workspace.h"
#include "scanner/scanner.h"

namespace q7::language_server {
namespace {

// The protocol's SymbolKind values used here.
constexpr int kFunctionSymbol = 12, kVariableSymbol = 13, kConstantSymbol = 14;

// An empty result does two jobs: DocumentSymbols leaves such a symbol out of the outline, and
// SymbolJson shows it as a variable, which is how parameters get their kind.
std::optional<int> OutlineKind(compiler::SymbolKind kind) {
  switch (kind) {
    case compiler::SymbolKind::Subroutine:
    case compiler::SymbolKind::InlineRoutine:
      return kFunctionSymbol;
    case compiler::SymbolKind::Variable:
      return kVariableSymbol;
    case compiler::SymbolKind::Constant:
      return kConstantSymbol;
    case compiler::SymbolKind::Parameter:
    case compiler::SymbolKind::LibraryRoutine:
      break;
  }
  return std::nullopt;
}

SemanticKind TokenKind(compiler::SymbolKind kind) {
  switch (kind) {
    case compiler::SymbolKind::Variable:
      return SemanticKind::Variable;
    case compiler::SymbolKind::Parameter:
      return SemanticKind::Parameter;
    case compiler::SymbolKind::Constant:
      return SemanticKind::Constant;
    case compiler::SymbolKind::Subroutine:
    case compiler::SymbolKind::InlineRoutine:
    case compiler::SymbolKind::LibraryRoutine:
      break;
  }
  return SemanticKind::Function;
}

Json SymbolJson(const Analysis& analysis, const std::string& path, const compiler::Symbol& symbol, Json range) {
  const auto length = static_cast<uint32_t>(symbol.Name.size());
  Json item = {{"name", symbol.Name},
               {"detail", Declaration(symbol)},
               {"kind", OutlineKind(symbol.Kind).value_or(kVariableSymbol)},
               {"selectionRange", RangeAt(analysis, path, symbol.Line, symbol.Column, length)}};
  // The protocol wants selectionRange to lie inside range, so a symbol without an extent of its
  // own uses the name's range for both.
  item["range"] = range.is_null() ? item["selectionRange"] : range;
  return item;
}

}  // namespace

Json DocumentSymbols(Workspace& workspace, const Json& params) {
  const std::string path = DocumentPath(params);
  const Analysis& analysis = workspace.AnalysisFor(path);
  const auto& symbols = analysis.Result().Symbols;
  std::vector<std::size_t> defined;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (OutlineKind(symbols[i].Kind) && symbols[i].Line > 0 && symbols[i].File == path)
      defined.push_back(i);
  }
  std::stable_sort(defined.begin(), defined.end(), [&](std::size_t a, std::size_t b) {
    return symbols[a].Line != symbols[b].Line ? symbols[a].Line < symbols[b].Line : symbols[a].Column < symbols[b].Column;
  });
  const SourceText* text = analysis.Text(path);
  const uint32_t lastLine = text ? static_cast<uint32_t>(text->Lines.LineCount()) : 0;
  Json outline = Json::array();
  for (std::size_t n = 0; n < defined.size(); ++n) {
    const compiler::Symbol& symbol = symbols[defined[n]];
    Json range;
    // A subroutine's range runs to the definition after it.
    if (OutlineKind(symbol.Kind) == kFunctionSymbol && text) {
      const uint32_t end = n + 1 < defined.size() ? std::max(symbol.Line, symbols[defined[n + 1]].Line - 1) : lastLine;
      const Json start = RangeAt(analysis, path, symbol.Line, 1, 0)["start"];
      // end counts from 1 and Line from 0. Column size + 1 is just past the line's last byte, so
      // the range takes in the whole line.
      const std::string_view endLine = text->Lines.Line(text->Text, end - 1);
      range = {{"start", start},
               {"end", RangeAt(analysis, path, end, static_cast<uint32_t>(endLine.size() + 1), 0)["end"]}};
    }
    Json item = SymbolJson(analysis, path, symbol, range);
    Json children = Json::array();
    for (const compiler::Parameter& parameter : symbol.Parameters) {
      if (parameter.Line == 0 || parameter.File != path) continue;
      compiler::Symbol as{};
      as.Name = parameter.Name;
      as.Kind = compiler::SymbolKind::Parameter;
      as.Line = parameter.Line;
      as.Column = parameter.Column;
      children.push_back(SymbolJson(analysis, path, as, nullptr));
    }
    if (!children.empty()) item["children"] = std::move(children);
    outline.push_back(std::move(item));
  }
  return outline;
}

Json SemanticTokens(Workspace& workspace, const Json& params) {
  const std::string path = DocumentPath(params);
  const Analysis& analysis = workspace.AnalysisFor(path);
  const SourceText* text = analysis.Text(path);
  Json data = Json::array();
  if (!text) return {{"data", data}};
  const auto& symbols = analysis.Result().Symbols;
  size_t lastLine = 0, lastCharacter = 0;
  for (const Occurrence& occurrence : analysis.InFile(path)) {
    const compiler::Symbol& symbol = symbols[occurrence.Symbol];
    // Operators keep the grammar's colour.
    if (occurrence.Length == 0 || ClassOf(symbol.Name[0]) == ccSymbol) continue;
    const TextPosition from = text->Lines.PositionOf(text->Text, occurrence.Line - 1, occurrence.Column - 1);
    const TextPosition to =
        text->Lines.PositionOf(text->Text, occurrence.Line - 1, occurrence.Column - 1 + occurrence.Length);
    if (to.character <= from.character) continue;
    // Tokens at 4:2, 4:10 and 6:1 give (4, 2), (0, 8) and (2, 1). The subtraction is unsigned, so
    // occurrences have to come in ascending order. Skipped ones leave lastLine and lastCharacter
    // alone, or the next difference would be wrong.
    const size_t deltaLine = from.line - lastLine;
    const size_t deltaStart = deltaLine == 0 ? from.character - lastCharacter : from.character;
    int modifiers = occurrence.Definition ? kDeclaration : 0;
    if (symbol.Kind == compiler::SymbolKind::LibraryRoutine) modifiers |= kDefaultLibrary;
    data.insert(data.end(), {deltaLine, deltaStart, to.character - from.character,
                             static_cast<size_t>(TokenKind(symbol.Kind)), static_cast<size_t>(modifiers)});
    lastLine = from.line;
    lastCharacter = from.character;
  }
  return {{"data", data}};
}

}  // namespace q7::language_server
