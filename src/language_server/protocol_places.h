#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "language_server/analysis.h"
#include "language_server/json_rpc.h"

namespace q7::language_server {

// A place in a source as the compiler counts it: 1-based line and byte column.
struct SourcePlace {
  std::string Path;
  uint32_t Line = 1;
  uint32_t Column = 1;
};

// The protocol's range from a place for `length` bytes (nothing: to the
// end of the token there), in UTF-16 units of the file's text.
Json RangeAt(const Analysis& analysis, const std::string& path, uint32_t line, uint32_t column,
             std::optional<uint32_t> length = std::nullopt);
Json LocationAt(const Analysis& analysis, const std::string& path, uint32_t line, uint32_t column,
                std::optional<uint32_t> length = std::nullopt);

// The document's path of a request's params ({"textDocument": {"uri"}}).
std::string DocumentPath(const Json& params);
// The place of a request's textDocument and position, in the document's text.
SourcePlace PlaceOf(const Analysis& analysis, const Json& params);

}  // namespace q7::language_server
