/*
 * Builds the JSON-RPC 2.0 envelopes; an answer repeats the id of its request so the client can
 * match them, and a notification has none, as nothing answers it.
 */
#include "language_server/json_rpc.h"

namespace q7::language_server {

Json ResponseTo(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorResponseTo(const Json& id, ErrorCode code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

Json Notification(const std::string& method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace q7::language_server
