#pragma once
#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

// textDocument/definition: where the name at the place is defined, in any
// source of the program; a library routine's in its library's source.
Json Definition(Workspace& workspace, const Json& params);
// textDocument/references: every use of it in the program's sources.
Json References(Workspace& workspace, const Json& params);

}  // namespace q7::language_server
