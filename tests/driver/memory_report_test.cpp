#include <gtest/gtest.h>

#include "support/case_name.h"

#include "driver/compilation.h"
#include "driver/memory_report.h"
#include "support/test_context.h"
#include "support/test_support.h"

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

TEST(CompilationDone, MeasuresFromCreationWhileTheSymbolsStillCount) {
  test::TestContext t;
  Compilation compilation(*t, ScreenClear::Never);
  int32_t startFree = compilation.StartFree();
  EXPECT_EQ(startFree, t->Heap.Free());
  // 10% of the start value becomes held after the compilation was created.
  HeldBytes grown(t->Heap, static_cast<std::size_t>(startFree / 10));
  compilation.Done();
  EXPECT_EQ(t.out.str(), MemoryReportLine(startFree, startFree - startFree / 10));
  EXPECT_NE(t.out.str().find("memory in use 10.00%"), std::string::npos) << t.out.str();
  EXPECT_EQ(t->Symbols, nullptr);
}

TEST(CompilationDone, StartsFromTheFixedHeapLessWhatTheStartSequenceHolds) {
  test::TestContext t;
  Compilation compilation(*t, ScreenClear::Never);
  // The code buffer alone holds its 65,279 bytes from the start.
  EXPECT_LE(compilation.StartFree(), HeapMeter::kHeapSize - 65279);
  EXPECT_EQ(compilation.StartFree(), HeapMeter::kHeapSize - static_cast<int32_t>(t->Heap.InUse()));
}

}  // namespace
}  // namespace q7
