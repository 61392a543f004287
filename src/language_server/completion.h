#pragma once
#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

// textDocument/completion: the keywords, the names the program defines
// (a subroutine's parameters only inside it), the library routines with
// their contracts.
Json Completion(Workspace& workspace, const Json& params);
// textDocument/signatureHelp: the arguments of the subroutine whose call's
// parentheses hold the place, the one being written marked.
Json SignatureHelp(Workspace& workspace, const Json& params);

}  // namespace q7::language_server
