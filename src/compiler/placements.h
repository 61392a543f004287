#pragma once
#include <vector>

#include "compiler/compiler.h"

namespace q7 {
struct Context;
}

namespace q7::compiler {

// What the compile placed, by address (the link map's rows): the program's
// subroutines and variables, each reaching to the next thing placed after
// it; a library's own routines, where their name records put them; and each
// library routine linked, called or copied in place.
std::vector<Placement> PlacementsOf(const Context& ctx);

}  // namespace q7::compiler
