#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace q7::language_server {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol on top of it.
enum class ErrorCode : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
};

// A request's handler throws this to answer with an error.
struct RequestError {
  ErrorCode code;
  std::string message;
};

Json ResponseTo(const Json& id, Json result);
Json ErrorResponseTo(const Json& id, ErrorCode code, const std::string& message);
Json Notification(const std::string& method, Json params);

}  // namespace q7::language_server
