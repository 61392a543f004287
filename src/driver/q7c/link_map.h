#pragma once
#include <string>

namespace q7 {
struct Context;
}

namespace q7c {

// One line per symbol, by address: "ADDR SIZE KIND NAME [LIBRARY]" in hex,
// where KIND is sub, var, call (a routine placed once, which its calls
// reach) or copy (a routine's code copied in place at a call). LIBRARY
// names the library a routine came from; "-" for an inline definition. A
// library's own routines are listed as sub, where their name records put them.
std::string LinkMap(const q7::Context& ctx);

}  // namespace q7c
