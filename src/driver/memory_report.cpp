/*
 * Formats two free-heap figures as a one-line summary.
 */
#include "driver/memory_report.h"

#include <cstdio>

namespace q7 {

std::string MemoryReportLine(int32_t startFree, int32_t freeNow) {
  // Zero or less at the start gives 0.00, avoiding a division by zero; 1000 falling to 965 gives
  // 3.50.
  double percent = startFree > 0 ? (static_cast<double>(startFree) - freeNow) * 100.0 / startFree : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "memory in use %5.2f%% (avail %ldKb)\n", percent,
                static_cast<long>(startFree / 1024));
  return text;
}

}  // namespace q7
