#pragma once
#include <cstdint>
#include <string>

namespace q7 {

// "memory in use  3.50% (avail 400Kb)\n": the share of the heap that was free
// at the start and is held now, and the free heap at the start in Kb.
std::string MemoryReportLine(int32_t startFree, int32_t freeNow);

}  // namespace q7
