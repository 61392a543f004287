/*
 * Builds the answer to initialize as one constant JSON value, in which only the version comes from
 * the caller.
 */
#include "language_server/capabilities.h"

namespace q7::language_server {

Json ServerCapabilities(const std::string& version) {
  // Clients decode tokens by position in these lists: type 2 is "parameter", and modifier bit 2 is
  // the second entry, "defaultLibrary". Reordering either list means changing its enum too.
  const Json legend = {
      // Indexed by SemanticKind; a constant names a token, as a macro does.
      {"tokenTypes", {"function", "variable", "parameter", "macro"}},
      {"tokenModifiers", {"declaration", "defaultLibrary"}},
  };
  // Change 2 asks for incremental edits, so a change may carry just the replaced range.
  return {
      {"capabilities",
       {
           {"positionEncoding", "utf-16"},
           {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
           {"hoverProvider", true},
           {"definitionProvider", true},
           {"referencesProvider", true},
           {"completionProvider", {{"triggerCharacters", Json::array()}, {"resolveProvider", false}}},
           {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
           {"documentSymbolProvider", true},
           {"semanticTokensProvider", {{"legend", legend}, {"full", true}}},
       }},
      {"serverInfo", {{"name", "q7ls"}, {"version", version}}},
  };
}

}  // namespace q7::language_server
