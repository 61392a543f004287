#pragma once
#include <sstream>

#include "diagnostics/report.h"
#include "platform/heap_meter.h"
#include "scanner/source_stack.h"
#include "symbols/locals_and_constants.h"
#include "symbols/symbol_table.h"

namespace q7::test {

// The symbol tables with what they take and nothing of a compile; reports
// have no position, since no source is open.
struct SymbolParts {
  std::ostringstream out;
  HeapMeter heap;
  SourceStack sources;
  Reporter report{out, sources};
  SymbolTable symbols{heap, report};
  LocalList locals{heap};
  ConstantList constants{heap};
};

}  // namespace q7::test
