#include "diagnostics/report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace q7 {
namespace {

// A position set by hand, standing in for the scanner's source stack.
class FixedPosition final : public PositionProvider {
 public:
  std::optional<SourcePosition> where;
  std::optional<SourcePosition> Position() const override { return where; }
};

struct ReporterParts {
  std::ostringstream out;
  FixedPosition position;
  Reporter report{out, position};
};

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

// A window of a long line is marked "..." where the line goes on, and the
// caret stays under the column.
TEST(FormatSpotReport, MarksTheCutsOfALongLine) {
  const auto spot = [](uint32_t column, std::string text, uint32_t textColumn, bool cut) {
    return SourceSpot{"p.q7", 3, column, std::move(text), textColumn, cut};
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {FormatSpotReport("q7c", "error", "m", spot(3, "\tab x", 1, false)), "p.q7:3:3: error: m\n\tab x\n\t ^\n"},
      {FormatSpotReport("q7c", "error", "m", spot(502, "abcdef", 500, true)), "p.q7:3:502: error: m\n...abcdef...\n     ^\n"},
      {FormatSpotReport("q7c", "error", "m", spot(2, "abc", 1, true)), "p.q7:3:2: error: m\nabc...\n ^\n"},
  };
  for (const auto& [report, expected] : cases) EXPECT_EQ(report, expected);
}

TEST(Fatal, TakesThePositionThatTheProviderGives) {
  ReporterParts r;
  EXPECT_EQ(ReportOf([&] { Fatal(r.report, "can'nt open text"); }), "\n**ERROR**can'nt open text\n");

  r.position.where = SourcePosition{"big.q7", 40000, 33000};
  EXPECT_EQ(ReportOf([&] { Fatal(r.report, "syntax error"); }),
            "\n**ERROR** (big.q7) syntax error in line 40000 column 33000.\n");
  EXPECT_EQ(ReportOf([&] { FatalWithoutPosition("file not open"); }), "\n**ERROR**file not open\n");
}

TEST(Fatal, CutsTheMessageTo255Characters) {
  ReporterParts r;
  const std::string name(300, 'x');
  EXPECT_EQ(ReportOf([&] { Fatal(r.report, "unknown identifier " + name); }),
            "\n**ERROR**unknown identifier " + name.substr(0, 255 - 19) + "\n");
}

TEST(Warn, PrintsAtOnceAndAnErrorFollowsOnItsOwnLine) {
  ReporterParts r;
  r.position.where = SourcePosition{"prog.q7", 1, 0};
  Warn(r.report, WarningKind::ForwardCall, "undefined identifier p");
  const std::string warning = "\n*WARNING* (prog.q7) undefined identifier p in line 1 column 0.\n";
  EXPECT_EQ(r.out.str(), warning);
  r.position.where = SourcePosition{"prog.q7", 2, 2};
  // The driver prints the error after the warnings already written.
  EXPECT_EQ(r.out.str() + ReportOf([&] { Fatal(r.report, "syntax error"); }),
            warning + "\n**ERROR** (prog.q7) syntax error in line 2 column 2.\n");
}

// Collects what the reporter hands on, as the compile's front door does.
class CollectingSink final : public DiagnosticSink {
 public:
  std::vector<Diagnostic> taken;
  void Take(const Diagnostic& diagnostic) override { taken.push_back(diagnostic); }
};

// A warning's notes reach the sink with it; a warning turned off reaches
// neither the sink nor the stream.
TEST(Warn, HandsTheNotesToTheSink) {
  ReporterParts r;
  r.report.Options.Enabled.set();
  CollectingSink sink;
  r.report.Sink = &sink;
  WarnAt(r.report, WarningKind::NumberRange, "w", SourceMark{"prog.q7", 20}, {{SourceMark{"prog.q7", 2}, "more"}});
  r.report.Options.Enabled.reset(static_cast<std::size_t>(WarningKind::Redefinition));
  Warn(r.report, WarningKind::Redefinition, "subroutine allready defined");
  EXPECT_EQ(r.out.str(), "");
  ASSERT_EQ(sink.taken.size(), 1u);
  ASSERT_EQ(sink.taken[0].notes.size(), 1u);
  EXPECT_EQ(sink.taken[0].notes[0].mark->offset, 2u);
  EXPECT_EQ(sink.taken[0].notes[0].message, "more");
}

// Without a sink the notes follow their warning in the form that shows the
// source, each with its place, line and caret; the classic form has none.
TEST(Warn, PrintsNotesAfterTheWarning) {
  test::ScratchDir dir;
  const std::string file = dir.Write("p.q7", "SUB add3 VAR a*;\n  add3(1, 2);\n").string();
  ReporterParts r;
  r.report.Options.Enabled.set();
  r.position.where = SourcePosition{file, 2, 12};
  const std::vector<DiagnosticNote> notes{{SourceMark{file, 0}, "defined here"}};
  WarnAt(r.report, WarningKind::NumberRange, "add3 takes 1 argument, 2 given", SourceMark{file, 19}, notes);
  EXPECT_EQ(r.out.str(), "\n*WARNING* (" + file + ") add3 takes 1 argument, 2 given in line 2 column 12.\n");
  r.out.str("");
  r.report.Options.ShowSource = true;
  r.report.Options.Program = "q7c";
  WarnAt(r.report, WarningKind::NumberRange, "add3 takes 1 argument, 2 given", SourceMark{file, 19}, notes);
  EXPECT_EQ(r.out.str(), file + ":2:3: warning: add3 takes 1 argument, 2 given\n  add3(1, 2);\n  ^\n" + file +
                             ":1:1: note: defined here\nSUB add3 VAR a*;\n^\n");
}

// An error thrown with notes keeps them for the driver's report.
TEST(FatalWithNotes, CarriesTheNotesToTheCatch) {
  ReporterParts r;
  try {
    FatalWithNotes(r.report, "m", SourceMark{"f", 1}, {{SourceMark{"f", 0}, "n"}});
  } catch (const CompileError& e) {
    const Diagnostic d = e.AsDiagnostic();
    EXPECT_EQ(d.severity, Severity::Error);
    EXPECT_EQ(d.mark->offset, 1u);
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0].message, "n");
    EXPECT_EQ(e.Report(), "\n**ERROR**m\n");
    return;
  }
  ADD_FAILURE() << "no error";
}

}  // namespace
}  // namespace q7
