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

Reporter::Reporter(std::ostream& out, const PositionProvider& where)
    : ownFiles_(std::make_unique<platform::HostFiles>()), out_(&out), where_(&where), files_(ownFiles_.get()),
      marks_(*ownFiles_) {}

Reporter::~Reporter() = default;

std::optional<SourceSpot> Reporter::Spot(const std::optional<SourceMark>& mark) const {
  if (!mark) return std::nullopt;
  std::optional<SourceSpot> spot = marks_.Resolve(*mark);
  // A used module is opened by its DOS-style name ("mods\\greet.Q7"); name
  // the file as the host sees it.
  if (spot) spot->file = files_->Resolve(spot->file).value_or(spot->file);
  return spot;
}

const char* WarningName(WarningKind kind) {
  switch (kind) {
    case WarningKind::ForwardCall: return "forward-call";
    case WarningKind::Redefinition: return "redefinition";
    case WarningKind::NumberRange: return "number-range";
    case WarningKind::LowerCaseKeyword: return "keyword-case";
    case WarningKind::LibraryHazard: return "library-hazard";
  }
  return "";
}

std::string FormatSpotReport(const std::string& program, const char* severity, const std::string& message,
                             const std::optional<SourceSpot>& spot) {
  if (!spot) return program + ": " + severity + ": " + message + "\n";
  const std::string& file = spot->file;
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

void FatalWithoutPosition(const std::string& message) { throw CompileError(Capped(message), std::nullopt); }

void Warn(const Reporter& reporter, WarningKind kind, const std::string& message) {
  if (reporter.Options.IsEnabled(kind)) WarnAt(reporter, kind, message, reporter.Mark());
}

void WarnAt(const Reporter& reporter, WarningKind kind, const std::string& message,
            const std::optional<SourceMark>& mark) {
  const DiagnosticOptions& options = reporter.Options;
  if (!options.IsEnabled(kind)) return;
  if (reporter.Sink) {
    Diagnostic warning;
    warning.severity = Severity::Warning;
    warning.warning = kind;
    warning.message = Capped(message);
    warning.position = reporter.Position();
    warning.mark = mark;
    reporter.Sink->Take(warning);
    return;
  }
  if (options.ShowSource) {
    reporter.Out() << FormatSpotReport(options.Program, "warning", Capped(message), reporter.Spot(mark));
  } else {
    reporter.Out() << FormatReport(kWarningMarker, Capped(message), reporter.Position());
  }
  reporter.Out().flush();
}

}  // namespace q7
