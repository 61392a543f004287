#include "diagnostics/report.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "platform/files.h"
#include "platform/short_string.h"

namespace q7 {

std::string FormatReport(const char* marker, const std::string& message,
                         const std::optional<SourcePosition>& where) {
  std::string text = "\n";
  text += marker;
  if (where) {
    text += " (" + where->file + ") " + message + " in line " + std::to_string(where->line) + " column " +
            std::to_string(where->column) + ".\n";
  } else {
    text += message + "\n";
  }
  return text;
}

std::string CompileError::Report() const { return FormatReport(kErrorMarker, message_, where_); }

Diagnostic CompileError::AsDiagnostic() const {
  return Diagnostic{Severity::Error, std::nullopt, mark_, where_, message_, notes_};
}

std::optional<SourceSpot> Reporter::Spot(const std::optional<SourceMark>& mark) const {
  if (!mark) return std::nullopt;
  return marks_.Resolve(*mark);
}

std::string FormatSpotReport(const std::string& program, const char* severity, const std::string& message,
                             const std::optional<SourceSpot>& spot) {
  if (!spot) return program + ": " + severity + ": " + message + "\n";
  // A used module is opened by its DOS-style name ("mods\\greet.Q7"); name
  // the file as the host sees it.
  const std::string file = platform::ResolveDosPath(spot->file).value_or(spot->file);
  std::string text = file + ":" + std::to_string(spot->line) + ":" + std::to_string(spot->column) + ": " +
                     severity + ": " + message + "\n";
  if (spot->lineText.empty()) return text;
  // Tabs stay tabs under the source, so the caret lines up in any terminal.
  std::string caret;
  for (std::size_t i = 0; i + 1 < spot->column && i < spot->lineText.size(); ++i)
    caret += spot->lineText[i] == '\t' ? '\t' : ' ';
  return text + spot->lineText + "\n" + caret + "^\n";
}

void Fatal(const Reporter& reporter, const std::string& message) {
  throw CompileError(Capped(message), reporter.Position(), reporter.Mark());
}

void FatalAtMark(const Reporter& reporter, const std::string& message, const std::optional<SourceMark>& mark) {
  throw CompileError(Capped(message), reporter.Position(), mark ? mark : reporter.Mark());
}

void FatalWithNotes(const Reporter& reporter, const std::string& message, const std::optional<SourceMark>& mark,
                    std::vector<DiagnosticNote> notes) {
  for (DiagnosticNote& note : notes) note.message = Capped(note.message);
  throw CompileError(Capped(message), reporter.Position(), mark ? mark : reporter.Mark(), std::move(notes));
}

void FatalWithoutPosition(const std::string& message) { throw CompileError(Capped(message), std::nullopt); }

void Warn(const Reporter& reporter, WarningKind kind, const std::string& message) {
  if (reporter.Options.IsEnabled(kind)) WarnAt(reporter, kind, message, reporter.Mark());
}

void WarnAt(const Reporter& reporter, WarningKind kind, const std::string& message,
            const std::optional<SourceMark>& mark, std::vector<DiagnosticNote> notes) {
  if (!reporter.Options.IsEnabled(kind)) return;
  for (DiagnosticNote& note : notes) note.message = Capped(note.message);
  reporter.Give(Diagnostic{Severity::Warning, kind, mark, reporter.Position(), Capped(message), std::move(notes)});
}

void Reporter::Give(const Diagnostic& diagnostic) const {
  if (diagnostic.severity == Severity::Warning) ++warningsGiven_;
  if (sink_) {
    sink_->Take(diagnostic);
    return;
  }
  Out() << Format(diagnostic);
  Out().flush();
}

std::string Reporter::Format(const Diagnostic& diagnostic) const {
  const bool error = diagnostic.severity == Severity::Error;
  if (!Options.ShowSource) return FormatReport(error ? kErrorMarker : kWarningMarker, diagnostic.message, diagnostic.position);
  std::string text = FormatSpotReport(Options.Program, error ? "error" : "warning", diagnostic.message, Spot(diagnostic.mark));
  for (const DiagnosticNote& note : diagnostic.notes)
    text += FormatSpotReport(Options.Program, "note", note.message, Spot(note.mark));
  return text;
}

}  // namespace q7
