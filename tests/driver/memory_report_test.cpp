#include <gtest/gtest.h>

#include "support/case_name.h"

#include "driver/memory_report.h"

namespace q7 {
namespace {

struct ReportCase {
  const char* name;
  int32_t startFree;
  int32_t freeNow;
  std::string line;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name << " " << c.startFree << " " << c.freeNow; }

class MemoryReportFormat : public testing::TestWithParam<ReportCase> {};

TEST_P(MemoryReportFormat, PercentInUseAndFreeAtStart) {
  EXPECT_EQ(MemoryReportLine(GetParam().startFree, GetParam().freeNow), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemoryReportFormat,
    testing::Values(ReportCase{"AQuarterInUse", 409600, 307200, "memory in use 25.00% (avail 400Kb)\n"},
                    // Right-aligned in five places, wider when it must be.
                    ReportCase{"OneDigitPadded", 409600, 395264, "memory in use  3.50% (avail 400Kb)\n"},
                    ReportCase{"NothingInUse", 409600, 409600, "memory in use  0.00% (avail 400Kb)\n"},
                    ReportCase{"AllInUseIsWider", 409600, 0, "memory in use 100.00% (avail 400Kb)\n"},
                    // A large source holds more than the heap: the share goes on past 100%.
                    ReportCase{"MoreThanTheHeap", 409600, -5494784, "memory in use 1441.50% (avail 400Kb)\n"},
                    // Kb is the start value divided down, not rounded.
                    ReportCase{"KbRoundedDown", 2047, 2047, "memory in use  0.00% (avail 1Kb)\n"},
                    ReportCase{"LessThanOneKb", 1000, 999, "memory in use  0.10% (avail 0Kb)\n"}),
    test::CaseName());

}  // namespace
}  // namespace q7
