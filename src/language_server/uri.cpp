/*
 * Turns file URIs into paths and back, handling percent escapes one byte at a time, so a
 * multi-byte character becomes several escapes and is joined again on decoding.
 */
#include "language_server/uri.h"

#include <cctype>
#include <cstdio>

namespace q7::language_server {
namespace {

// Gives -1 for a character that is no hex digit, so the caller can test both digits before it uses
// either.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string encoded = uri.substr(scheme.size());
  // An authority (file://host/path) other than localhost is not ours.
  const size_t slash = encoded.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = encoded.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (size_t i = slash; i < encoded.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space. A malformed or cut-off escape such as "%zz" or a final
    // "%4" stays in the path as written.
    if (encoded[i] == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 && HexValue(encoded[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 2;
    } else {
      path += encoded[i];
    }
  }
  return path;
}

std::string UriOfPath(const std::string& path) {
  std::string uri = "file://";
  for (const char c : path) {
    // std::isalnum is undefined for a negative char, and the unsigned value also keeps the escape
    // at two digits: byte 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace q7::language_server
