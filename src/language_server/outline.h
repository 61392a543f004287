#pragma once
#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

// textDocument/documentSymbol: the subroutines (with their parameters),
// variables and constants the document defines, in order.
Json DocumentSymbols(Workspace& workspace, const Json& params);
// textDocument/semanticTokens/full: each name the compile saw in the
// document, as a subroutine, variable, parameter or constant; declarations
// and library routines marked.
Json SemanticTokens(Workspace& workspace, const Json& params);

}  // namespace q7::language_server
