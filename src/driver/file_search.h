#pragma once
#include <string>

namespace q7 {

// The name itself, then each ";"-separated directory of the list joined with
// "\" (none after ":" or "\"); the first existing file wins, "" when none.
std::string SearchFile(const std::string& name, const std::string& directories);

}  // namespace q7
