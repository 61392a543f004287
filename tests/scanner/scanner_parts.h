#pragma once
#include <sstream>

#include "diagnostics/report.h"
#include "platform/heap_meter.h"
#include "platform/host_files.h"
#include "scanner/keywords.h"
#include "scanner/options.h"
#include "scanner/scanner.h"
#include "scanner/source_stack.h"

namespace q7::test {

// A scanner with everything it takes and nothing of a compile: warnings go
// to a string, reports point into its own source stack.
struct ScannerParts {
  ScannerParts() {
    BuildKeywordIndex(scan);
    scan.Files = &files;
  }
  Scanner& operator*() { return scan; }
  Scanner* operator->() { return &scan; }

  std::ostringstream out;
  platform::HostFiles files;
  HeapMeter heap;
  Options options;
  SourceStack sources;
  Reporter report{out, sources};
  Scanner scan{sources, options, report, heap};
};

}  // namespace q7::test
