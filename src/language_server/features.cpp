/*
 * Fills the request table with handlers that pass their parameters on to a feature function
 * together with the workspace.
 */
#include "language_server/features.h"

#include "language_server/completion.h"
#include "language_server/hover.h"
#include "language_server/navigation.h"
#include "language_server/outline.h"

namespace q7::language_server {

void RegisterFeatures(Workspace& workspace, std::map<std::string, RequestHandler>& requests) {
  auto add = [&](const char* method, Json (*feature)(Workspace&, const Json&)) {
    // The function pointer is copied but the workspace is held by reference, so it must outlive
    // the table; a method already there is replaced.
    requests[method] = [&workspace, feature](const Json& params) { return feature(workspace, params); };
  };
  add("textDocument/hover", Hover);
  add("textDocument/definition", Definition);
  add("textDocument/references", References);
  add("textDocument/completion", Completion);
  add("textDocument/signatureHelp", SignatureHelp);
  add("textDocument/documentSymbol", DocumentSymbols);
  add("textDocument/semanticTokens/full", SemanticTokens);
}

}  // namespace q7::language_server
