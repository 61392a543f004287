#pragma once
#include <functional>
#include <map>
#include <string>

#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

using RequestHandler = std::function<Json(const Json& params)>;

// Adds the handlers of the requests that answer from a compile: hover,
// definition, references, completion, signature help, document symbols,
// semantic tokens.
void RegisterFeatures(Workspace& workspace, std::map<std::string, RequestHandler>& requests);

}  // namespace q7::language_server
