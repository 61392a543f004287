/*
 * Picks the wording of a report from the diagnostic's origin first and the options second. Faults
 * of no source get a short form without a position; source faults get either the classic report or
 * the spot report followed by its notes.
 */
#include "compiler/compiler.h"

namespace q7::compiler {
namespace {

// The classic driver keeps its classic texts for faults of no source.
constexpr const char* kClassicProgram = "run";

}  // namespace

std::string ReportText(const Diagnostic& diagnostic, const DiagnosticOptions& options) {
  const bool warning = diagnostic.Severity == Severity::Warning;
  if (diagnostic.Origin != DiagnosticOrigin::Source) {
    if (options.Program != kClassicProgram) return options.Program + ": error: " + diagnostic.Message + "\n";
    if (diagnostic.Origin == DiagnosticOrigin::Configuration) return "\n" + diagnostic.Message + "\n";
    return FormatReport(kErrorMarker, diagnostic.Message, std::nullopt);
  }
  if (!options.ShowSource)
    return FormatReport(warning ? kWarningMarker : kErrorMarker, diagnostic.Message, diagnostic.ClassicPosition);
  auto spotOf = [](const auto& place) {
    std::optional<SourceSpot> spot;
    if (place.Line != 0) {
      spot = SourceSpot{place.File, place.Line, place.Column, place.SourceLine, place.SourceLineColumn, place.SourceLineCut};
    }
    return spot;
  };
  std::string text = FormatSpotReport(options.Program, warning ? "warning" : "error", diagnostic.Message, spotOf(diagnostic));
  for (const Note& note : diagnostic.Notes) text += FormatSpotReport(options.Program, "note", note.Message, spotOf(note));
  return text;
}

}  // namespace q7::compiler
