/*
 * Turns a problem met during the compile into a thrown CompileError or a warning. The Fatal
 * functions copy the reporter's position and mark into the exception, so the report can still be
 * formatted after the sources are closed. Warnings pass through WarnAt, which drops a kind that is
 * off, hands the rest to the sink when one is set, and otherwise prints them in the source or the
 * classic form.
 */
#include "diagnostics/report.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "platform/host_files.h"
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

// Severity and warning keep their defaults, which already describe an error.
Diagnostic CompileError::AsDiagnostic() const {
  Diagnostic error;
  error.message = message_;
  error.position = where_;
  error.mark = mark_;
  error.notes = notes_;
  return error;
}

// ownFiles_ is declared before files_ and marks_, so the provider exists when they are bound to
// it; keep that order in the class.
Reporter::Reporter(std::ostream& out, const PositionProvider& where)
    : ownFiles_(std::make_unique<platform::HostFiles>()), out_(&out), where_(&where), files_(ownFiles_.get()),
      marks_(*ownFiles_) {}

Reporter::~Reporter() = default;

std::optional<SourceSpot> Reporter::Spot(const std::optional<SourceMark>& mark) const {
  if (!mark) return std::nullopt;
  // Resolve needs the name as opened; the host's name replaces it only in the returned copy.
  std::optional<SourceSpot> spot = marks_.Resolve(*mark);
  // A used module is opened by its DOS-style name ("mods\\greet.Q7"); name
  // the file as the host sees it.
  if (spot) spot->file = files_->Resolve(spot->file).value_or(spot->file);
  return spot;
}


std::string FormatSpotReport(const std::string& program, const char* severity, const std::string& message,
                             const std::optional<SourceSpot>& spot) {
  if (!spot) return program + ": " + severity + ": " + message + "\n";
  const std::string& file = spot->file;
  std::string text = file + ":" + std::to_string(spot->line) + ":" + std::to_string(spot->column) + ": " +
                     severity + ": " + message + "\n";
  // An empty text means a blank line or one that could not be read, so there is nothing to put a
  // caret under.
  if (spot->lineText.empty()) return text;
  // Tabs stay tabs under the source, so the caret lines up in any terminal;
  // "..." stands for the part of a long line that is not shown.
  const bool cutBefore = spot->textColumn > 1;
  std::string caret = cutBefore ? "   " : "";
  // With column 200 the window starts at textColumn 40, so 160 bytes are padded after the three
  // blanks that match the leading "...", and the caret stands under byte 200.
  for (std::size_t i = 0; i + spot->textColumn < spot->column && i < spot->lineText.size(); ++i)
    caret += spot->lineText[i] == '\t' ? '\t' : ' ';
  return text + (cutBefore ? "..." : "") + spot->lineText + (spot->textCut ? "..." : "") + "\n" + caret + "^\n";
}

void Fatal(const Reporter& reporter, const std::string& message) {
  throw CompileError(Capped(message), reporter.Position(), reporter.Mark());
}

void FatalAtMark(const Reporter& reporter, const std::string& message, const std::optional<SourceMark>& mark) {
  // Without a mark the current token serves; the classic position stays where the reading stood,
  // so the two may name different places.
  throw CompileError(Capped(message), reporter.Position(), mark ? mark : reporter.Mark());
}

void FatalWithNotes(const Reporter& reporter, const std::string& message, const std::optional<SourceMark>& mark,
                    std::vector<DiagnosticNote> notes) {
  for (DiagnosticNote& note : notes) note.message = Capped(note.message);
  throw CompileError(Capped(message), reporter.Position(), mark ? mark : reporter.Mark(), std::move(notes));
}

void FatalWithoutPosition(const std::string& message) { throw CompileError(Capped(message), std::nullopt); }

void Warn(const Reporter& reporter, WarningKind kind, const std::string& message) {
  // Tested here as well as in WarnAt, so a disabled warning never asks for the mark.
  if (reporter.Options.IsEnabled(kind)) WarnAt(reporter, kind, message, reporter.Mark());
}

void WarnAt(const Reporter& reporter, WarningKind kind, const std::string& message,
            const std::optional<SourceMark>& mark, std::vector<DiagnosticNote> notes) {
  const DiagnosticOptions& options = reporter.Options;
  if (!options.IsEnabled(kind)) return;
  for (DiagnosticNote& note : notes) note.message = Capped(note.message);
  // The sink gets both position and mark and can choose its own format; nothing is printed then,
  // whatever ShowSource says.
  if (reporter.Sink) {
    Diagnostic warning;
    warning.severity = Severity::Warning;
    warning.warning = kind;
    warning.message = Capped(message);
    warning.position = reporter.Position();
    warning.mark = mark;
    warning.notes = std::move(notes);
    reporter.Sink->Take(warning);
    return;
  }
  if (options.ShowSource) {
    reporter.Out() << FormatSpotReport(options.Program, "warning", Capped(message), reporter.Spot(mark));
    for (const DiagnosticNote& note : notes)
      reporter.Out() << FormatSpotReport(options.Program, "note", note.message, reporter.Spot(note.mark));
  } else {
    // The classic form uses the reading position and leaves out the given mark and the notes.
    reporter.Out() << FormatReport(kWarningMarker, Capped(message), reporter.Position());
  }
  reporter.Out().flush();
}

}  // namespace q7
