#pragma once
#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

// textDocument/hover: a subroutine's declaration with its parameters and
// defaults, its comment, address, size and priority; a library routine's
// library and contract; a variable's address, size and initial data; a
// constant's token; a parameter's frame place; a keyword's line of the reference.
Json Hover(Workspace& workspace, const Json& params);

}  // namespace q7::language_server
