#include "diagnostics/report.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace q7 {
namespace {

// The report of the error that f stops with, as the driver prints it.
template <class F>
std::string ReportOf(F&& f) {
  try {
    f();
  } catch (const CompileError& e) {
    return e.Report();
  }
  return "no error";
}

TEST(FormatReport, WritesTheLineEndMarkerAndPosition) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {FormatReport(kErrorMarker, "syntax error", SourcePosition{"prog.q7", 12, 5}),
       "\n**ERROR** (prog.q7) syntax error in line 12 column 5.\n"},
      {FormatReport(kErrorMarker, "can'nt open text", std::nullopt), "\n**ERROR**can'nt open text\n"},
      {FormatReport(kWarningMarker, "undefined identifier p", SourcePosition{"a\\b.q7", 1, 0}),
       "\n*WARNING* (a\\b.q7) undefined identifier p in line 1 column 0.\n"},
      {FormatReport(kWarningMarker, "x", std::nullopt), "\n*WARNING*x\n"},
      // Line and column are unsigned 16-bit numbers.
      {FormatReport(kErrorMarker, "m", SourcePosition{"f", 32768, 65535}),
       "\n**ERROR** (f) m in line 32768 column 65535.\n"},
  };
  for (const auto& [report, expected] : cases) EXPECT_EQ(report, expected);
}

TEST(Fatal, TakesThePositionOfTheGivenSource) {
  test::TestContext t;
  EXPECT_EQ(ReportOf([&] { Fatal(*t, "can'nt open text"); }), "\n**ERROR**can'nt open text\n");

  SourceFile far;
  far.Name = "big.q7";
  far.Line = 40000;
  far.Column = 33000;
  EXPECT_EQ(ReportOf([&] { FatalAt(&far, "syntax error"); }),
            "\n**ERROR** (big.q7) syntax error in line 40000 column 33000.\n");
}

TEST(Fatal, CutsTheMessageTo255Characters) {
  test::TestContext t;
  const std::string name(300, 'x');
  EXPECT_EQ(ReportOf([&] { Fatal(*t, "unknown identifier " + name); }),
            "\n**ERROR**unknown identifier " + name.substr(0, 255 - 19) + "\n");
}

TEST(Warn, PrintsAtOnceAndAnErrorFollowsOnItsOwnLine) {
  test::TestContext t;
  test::ScratchDir dir;
  const std::string path = dir.Write("prog.q7", "p;\r\nq").string();
  OpenSource(*t, path);
  Warn(*t, WarningKind::ForwardCall, "undefined identifier p");
  const std::string warning = "\n*WARNING* (" + path + ") undefined identifier p in line 1 column 0.\n";
  EXPECT_EQ(t.out.str(), warning);
  for (int i = 0; i < 4; ++i) NextChar(*t);
  // The driver prints the error after the warnings already written.
  EXPECT_EQ(t.out.str() + ReportOf([&] { Fatal(*t, "syntax error"); }),
            warning + "\n**ERROR** (" + path + ") syntax error in line 2 column 2.\n");
}

}  // namespace
}  // namespace q7
