#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "scanner/keyword_list.h"

namespace q7::language_server {

// The keyword of either spelling ("WHILE", "while"); nothing for a name.
std::optional<Keyword> KeywordNamed(std::string_view word);
// The keyword's form and use, as the language reference gives them.
const char* KeywordLine(Keyword keyword);

}  // namespace q7::language_server
