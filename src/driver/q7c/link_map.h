#pragma once
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace q7c {

// One line per placement, by address: "ADDR SIZE KIND NAME [LIBRARY]" in
// hex, where KIND is sub, var, call (a routine placed once, which its calls
// reach) or copy (a routine's code copied in place at a call). LIBRARY
// names the library a routine came from; "-" for an inline definition. A
// library's own routines are listed as sub, where their name records put them.
std::string LinkMap(const std::vector<q7::compiler::Placement>& placements);

}  // namespace q7c
