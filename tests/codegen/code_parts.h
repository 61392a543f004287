#pragma once
#include "codegen/code_buffer.h"
#include "scanner/options.h"
#include "symbols/symbol_parts.h"

namespace q7::test {

// A program buffer from the load address with the symbols it links, and
// the options it reads as it emits.
struct CodeParts : SymbolParts {
  Options options;
  CodeBuffer code{options, heap, report, kCodeBase, kCodeLimit};
};

}  // namespace q7::test
