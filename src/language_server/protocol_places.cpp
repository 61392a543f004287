/*
 * Converts places both ways between the compiler's 1-based lines and byte columns and the
 * protocol's 0-based lines and UTF-16 characters. The conversion needs the file's text, which the
 * Analysis supplies; without it, bytes and UTF-16 units are taken as equal. Request paths go
 * through Analysis::Normal before they are used for any lookup.
 */
#include "language_server/protocol_places.h"

#include "language_server/token_extent.h"
#include "language_server/uri.h"

namespace q7::language_server {

Json RangeAt(const Analysis& analysis, const std::string& path, uint32_t line, uint32_t column,
             std::optional<uint32_t> length) {
  // A line or column of 0 is treated as 1, since subtracting from an unsigned 0 would wrap around.
  const size_t row = line > 0 ? line - 1 : 0, start = column > 0 ? column - 1 : 0;
  const SourceText* text = analysis.Text(path);
  if (!text) {
    // With no text there is no token to measure, so an absent length becomes one character.
    const size_t end = start + length.value_or(1);
    return {{"start", {{"line", row}, {"character", start}}}, {"end", {{"line", row}, {"character", end}}}};
  }
  const std::string_view content = text->Lines.Line(text->Text, row);
  const size_t end = length ? start + *length : TokenEnd(content, start);
  const TextPosition from = text->Lines.PositionOf(text->Text, row, start);
  const TextPosition to = text->Lines.PositionOf(text->Text, row, end);
  return {{"start", {{"line", from.line}, {"character", from.character}}},
          {"end", {{"line", to.line}, {"character", to.character}}}};
}

Json LocationAt(const Analysis& analysis, const std::string& path, uint32_t line, uint32_t column,
                std::optional<uint32_t> length) {
  return {{"uri", UriOfPath(path)}, {"range", RangeAt(analysis, path, line, column, length)}};
}

std::string DocumentPath(const Json& params) {
  const auto path = PathOfUri(params.at("textDocument").at("uri").get<std::string>());
  if (!path) throw RequestError{ErrorCode::InvalidParams, "only file: URIs are served"};
  return Analysis::Normal(*path);
}

SourcePlace PlaceOf(const Analysis& analysis, const Json& params) {
  SourcePlace place{DocumentPath(params)};
  const Json& position = params.at("position");
  const TextPosition at{position.at("line").get<size_t>(), position.at("character").get<size_t>()};
  place.Line = static_cast<uint32_t>(at.line + 1);
  if (const SourceText* text = analysis.Text(place.Path)) {
    const size_t offset = text->Lines.OffsetOf(text->Text, at);
    // Both offsets are clamped, so a line beyond the text gives column 1, while place.Line keeps
    // the number that was asked for.
    const size_t lineStart = text->Lines.OffsetOf(text->Text, {at.line, 0});
    place.Column = static_cast<uint32_t>(offset - lineStart + 1);
  } else {
    place.Column = static_cast<uint32_t>(at.character + 1);
  }
  return place;
}

}  // namespace q7::language_server
