#pragma once
#include <cstddef>
#include <string_view>

namespace q7::language_server {

// Where the token that starts at the byte `start` of a line ends, as the
// compiler's character classes divide it: a name, a number, a run of
// operator characters, a string; any other character stands alone.
size_t TokenEnd(std::string_view line, size_t start);

// The name or operator run around the byte `at` of a line (at its end
// too, for the word being typed); empty when there is none.
std::string_view WordAround(std::string_view line, size_t at, size_t* wordStart = nullptr);

}  // namespace q7::language_server
