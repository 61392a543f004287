#pragma once
#include <optional>
#include <string>

namespace q7::language_server {

// "file:///home/a%20b/x.q7" <-> "/home/a b/x.q7"; other schemes have no path.
std::optional<std::string> PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);

}  // namespace q7::language_server
