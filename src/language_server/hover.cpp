/*
 * Answers a hover request with markdown about the symbol at the place, failing that about the
 * keyword there, or else with null. Hover puts the symbol's comment and declaration in a code
 * block, with the line from Facts below it. Facts collects short phrases by the kind of symbol;
 * its helpers return an empty string for what does not apply and add drops those, so the joined
 * line has no stray commas.
 */
#include "language_server/hover.h"

#include <cstdio>

#include "language_server/keyword_help.h"
#include "language_server/symbol_lookup.h"
#include "language_server/token_extent.h"
#include "language_server/workspace.h"

namespace q7::language_server {
namespace {

// The most bytes of a variable's initial data shown.
constexpr std::size_t kDataShown = 16;

// Keeps the low 16 bits, so 12345h gives "2345h"; with the ending zero that takes 6 of the 8
// bytes.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", value & 0xFFFFu);
  return text;
}

std::string Placed(const compiler::Symbol& symbol) {
  if (symbol.Size == 0) return "";
  return "address " + Hex4(symbol.Address) + ", " + std::to_string(symbol.Size) + (symbol.Size == 1 ? " byte" : " bytes");
}

std::string InitialData(const compiler::Result& result, const compiler::Symbol& variable) {
  // An address below the load address has no byte in the image, and the subtraction below would
  // not give a usable index.
  if (variable.Size == 0 || variable.Address < result.LoadAddress) return "";
  const std::size_t start = variable.Address - result.LoadAddress;
  // With a load address of 100h, a variable of 20 bytes at 110h starts at index 16 and needs an
  // image of at least 36 bytes; its first 16 bytes are shown, then the dots.
  if (start + variable.Size > result.Image.size()) return "";
  std::string data = "initial data";
  for (std::size_t i = 0; i < std::min<std::size_t>(variable.Size, kDataShown); ++i) {
    // A space, two digits and the ending zero fill the 4 bytes exactly.
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02X", result.Image[start + i]);
    data += byte;
  }
  if (variable.Size > kDataShown) data += " ...";
  return data;
}

std::string Facts(const SymbolRef& ref) {
  const compiler::Symbol& symbol = ref.Get();
  std::vector<std::string> facts;
  auto add = [&facts](std::string fact) {
    if (!fact.empty()) facts.push_back(std::move(fact));
  };
  switch (symbol.Kind) {
    case compiler::SymbolKind::Subroutine:
    case compiler::SymbolKind::InlineRoutine:
      add(symbol.Kind == compiler::SymbolKind::Subroutine ? "subroutine" : "inline routine");
      add(Placed(symbol));
      add("priority " + std::to_string(symbol.Priority));
      break;
    case compiler::SymbolKind::LibraryRoutine:
      add("library routine of " + symbol.Library);
      add(Placed(symbol));
      add("priority " + std::to_string(symbol.Priority));
      break;
    case compiler::SymbolKind::Variable:
      add("variable");
      add(Placed(symbol));
      add(InitialData(ref.analysis->Result(), symbol));
      break;
    case compiler::SymbolKind::Constant:
      add("constant: stands for " + symbol.Text);
      break;
    case compiler::SymbolKind::Parameter: {
      const auto owner = ref.analysis->OwnerOf(ref.index);
      std::string fact = "parameter";
      // Without an owner the fact stays the bare word "parameter".
      if (owner) {
        const compiler::Symbol& sub = ref.analysis->Result().Symbols[*owner];
        fact += " of " + sub.Name;
        for (const compiler::Parameter& parameter : sub.Parameters) {
          if (parameter.Name != symbol.Name) continue;
          fact += parameter.TakesArgument ? ", takes an argument" : ", a local";
          if (parameter.Default) fact += " set to " + DefaultOf(parameter) + " at each call";
          fact += ", " + std::to_string(parameter.Size) + (parameter.Size == 1 ? " byte" : " bytes");
          // Read as a signed 16-bit number, so FFFCh shows as -4.
          fact += " at displacement " + std::to_string(static_cast<int16_t>(parameter.Displacement));
        }
      }
      add(fact);
      break;
    }
  }
  std::string joined;
  for (const std::string& fact : facts) joined += (joined.empty() ? "" : ", ") + fact;
  return joined;
}

}  // namespace

Json Hover(Workspace& workspace, const Json& params) {
  const Analysis& analysis = workspace.AnalysisFor(DocumentPath(params));
  const SourcePlace place = PlaceOf(analysis, params);
  if (const auto ref = SymbolAt(analysis, place)) {
    const std::string comment = CommentOf(workspace, *ref);
    std::string value = "```q7\n";
    if (!comment.empty()) value += "{ " + comment + " }\n";
    value += Declaration(ref->Get()) + "\n```\n" + Facts(*ref);
    return {{"contents", {{"kind", "markdown"}, {"value", value}}}};
  }
  const SourceText* text = analysis.Text(place.Path);
  if (!text) return nullptr;
  // Places count lines and columns from 1, while these two calls take them from 0.
  const std::string_view word = WordAround(text->Lines.Line(text->Text, place.Line - 1), place.Column - 1);
  if (const auto keyword = KeywordNamed(word)) {
    return {{"contents", {{"kind", "markdown"}, {"value", std::string("```text\n") + KeywordLine(*keyword) + "\n```"}}}};
  }
  return nullptr;
}

}  // namespace q7::language_server
