/*
 * Answers completion and signature help from the analysis of the requested document. Both turn the
 * request into a source place and cut that line at the cursor, then read the word or the open call
 * that the remaining text ends in. Names and parameters come from the compile's symbols, keywords
 * from the keyword table. Neither keeps state between requests.
 */
#include "language_server/completion.h"

#include <set>

#include "language_server/keyword_help.h"
#include "language_server/symbol_lookup.h"
#include "language_server/token_extent.h"
#include "language_server/workspace.h"
#include "scanner/scanner.h"

namespace q7::language_server {
namespace {

// The protocol's CompletionItemKind values used here.
constexpr int kFunctionItem = 3, kVariableItem = 6, kKeywordItem = 14, kConstantItem = 21;

int ItemKind(compiler::SymbolKind kind) {
  // Without a default case, a compiler that checks switches can point here when a kind is added.
  switch (kind) {
    case compiler::SymbolKind::Variable:
    case compiler::SymbolKind::Parameter:
      return kVariableItem;
    case compiler::SymbolKind::Constant:
      return kConstantItem;
    case compiler::SymbolKind::Subroutine:
    case compiler::SymbolKind::InlineRoutine:
    case compiler::SymbolKind::LibraryRoutine:
      break;
  }
  return kFunctionItem;
}

// The first character decides; the empty test keeps it from being read where there is none.
bool IsOperatorName(const std::string& name) { return !name.empty() && ClassOf(name[0]) == ccSymbol; }

// {$U-} turns the keywords to lower case.
bool LowerCaseKeywords(const std::string& text) { return text.find("$U-") != std::string::npos; }

}  // namespace

// The typed text only chooses between operators and words. Names are not filtered by its prefix;
// that is left to the client, which may keep narrowing the list because isIncomplete is false.
Json Completion(Workspace& workspace, const Json& params) {
  const Analysis& analysis = workspace.AnalysisFor(DocumentPath(params));
  const SourcePlace place = PlaceOf(analysis, params);
  const SourceText* text = analysis.Text(place.Path);
  std::string_view typed;
  if (text) {
    // Lines and columns are 1-based here: a cursor at column 4 keeps the first 3 bytes. The
    // minimum guards against a column past the end of the line, where substr alone would not
    // shorten the word position.
    const std::string_view line = text->Lines.Line(text->Text, place.Line - 1);
    typed = WordAround(line.substr(0, std::min<size_t>(place.Column - 1, line.size())), place.Column - 1);
  }
  const bool operatorTyped = !typed.empty() && ClassOf(typed[0]) == ccSymbol;
  const auto around = analysis.SubroutineAround(place.Path, place.Line);

  Json items = Json::array();
  std::set<std::string> given;
  const auto& symbols = analysis.Result().Symbols;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const compiler::Symbol& symbol = symbols[i];
    if (symbol.Kind == compiler::SymbolKind::Parameter && analysis.OwnerOf(i) != around) continue;
    // Two empty optionals compare equal, so outside any subroutine a parameter without an owner
    // passes the test above and is dropped here.
    if (symbol.Kind == compiler::SymbolKind::Parameter && !around) continue;
    // The insert comes last, so only a symbol that would be offered claims its name. Of several
    // with one name the first in the table is shown.
    if (IsOperatorName(symbol.Name) != operatorTyped || !given.insert(symbol.Name).second) continue;
    Json item = {{"label", symbol.Name}, {"kind", ItemKind(symbol.Kind)}, {"detail", Declaration(symbol)}};
    const std::string comment = CommentOf(workspace, SymbolRef{&analysis, i});
    if (!comment.empty()) item["documentation"] = {{"kind", "plaintext"}, {"value", comment}};
    items.push_back(std::move(item));
  }
  if (!operatorTyped) {
    // Without a text the keywords are offered in upper case.
    const bool lower = text && LowerCaseKeywords(text->Text);
#define Q7_KEYWORD_ITEM(index, lowerName, upperName, name)                                   \
  items.push_back({{"label", lower ? lowerName : upperName}, {"kind", kKeywordItem},         \
                   {"documentation", {{"kind", "plaintext"}, {"value", KeywordLine(kw##name)}}}});
    Q7_KEYWORDS(Q7_KEYWORD_ITEM)
#undef Q7_KEYWORD_ITEM
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

namespace {

// The open call around the end of the text of a line: where the name
// before its "(" ends, and how many commas of its own come after.
struct OpenCall {
  size_t nameEnd = 0;
  size_t commas = 0;
};

// Keeps a stack of open parentheses, so commas count for the innermost one. In "f(a, g(b, c), "
// the call of g takes one comma and is popped, which leaves f with two.
std::optional<OpenCall> OpenCallBefore(std::string_view line) {
  std::vector<OpenCall> open;
  bool inString = false, inComment = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Tested before the string state and the opening marks, so a quote inside a comment opens no
    // string and a brace inside a string opens no comment.
    if (inComment) {
      inComment = c != '}';
    } else if (inString) {
      // A doubled quote closes the string and opens it again at once, so it needs no case of its
      // own.
      inString = c != '\'';
    } else if (c == '\'') {
      inString = true;
    } else if (c == '{') {
      inComment = true;
    } else if (c == '(') {
      // Steps back over blanks: "foo  (" gives 3, the end of "foo", not the 5 of the parenthesis.
      size_t end = i;
      while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
      open.push_back({end, 0});
    } else if (c == ')' && !open.empty()) {
      open.pop_back();
    } else if (c == ',' && !open.empty()) {
      ++open.back().commas;
    }
  }
  if (open.empty()) return std::nullopt;
  return open.back();
}

}  // namespace

Json SignatureHelp(Workspace& workspace, const Json& params) {
  const Analysis& analysis = workspace.AnalysisFor(DocumentPath(params));
  const SourcePlace place = PlaceOf(analysis, params);
  const SourceText* text = analysis.Text(place.Path);
  if (!text) return nullptr;
  const std::string_view line = text->Lines.Line(text->Text, place.Line - 1);
  const auto call = OpenCallBefore(line.substr(0, std::min<size_t>(place.Column - 1, line.size())));
  // A name end of 0 means nothing stands before the parenthesis; the subtraction below would wrap
  // around.
  if (!call || call->nameEnd == 0) return nullptr;
  size_t nameStart = 0;
  const std::string name(WordAround(line, call->nameEnd - 1, &nameStart));
  std::optional<SymbolRef> ref = SymbolAt(analysis, {place.Path, place.Line, static_cast<uint32_t>(nameStart + 1)});
  if (!ref) {
    // Where the compile recorded no name at that place, the first symbol of the same name serves.
    // Parameters are left out, since a name alone does not tell whose they are.
    const auto& symbols = analysis.Result().Symbols;
    for (std::size_t i = 0; i < symbols.size() && !ref; ++i) {
      if (symbols[i].Name == name && symbols[i].Kind != compiler::SymbolKind::Parameter) ref = SymbolRef{&analysis, i};
    }
  }
  if (!ref) return nullptr;
  const compiler::Symbol& symbol = ref->Get();
  std::string label = symbol.Name + "(";
  Json parameters = Json::array();
  for (const compiler::Parameter& parameter : symbol.Parameters) {
    if (!parameter.TakesArgument) continue;
    if (!parameters.empty()) label += ", ";
    // Offsets into the label mark each parameter, so the separator must be added before they are
    // measured: "max(a, b)" gives 4 to 5 for a and 7 to 8 for b.
    parameters.push_back({{"label", {label.size(), label.size() + parameter.Name.size()}}});
    label += parameter.Name;
  }
  label += ")";
  Json signature = {{"label", label}, {"parameters", parameters}};
  const std::string comment = CommentOf(workspace, *ref);
  if (!comment.empty()) signature["documentation"] = {{"kind", "plaintext"}, {"value", comment}};
  // Surplus commas stay on the last parameter: with two parameters, three commas give index 1. The
  // empty case is split off because size() - 1 would wrap around.
  const size_t active = parameters.empty() ? 0 : std::min(call->commas, parameters.size() - 1);
  return {{"signatures", {signature}}, {"activeSignature", 0}, {"activeParameter", active}};
}

}  // namespace q7::language_server
