#include "diagnostics/report.h"

#include <ostream>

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

void Fatal(const Reporter& reporter, const std::string& message) {
  throw CompileError(Capped(message), reporter.Position());
}

void FatalWithoutPosition(const std::string& message) { throw CompileError(Capped(message), std::nullopt); }

void Warn(const Reporter& reporter, const std::string& message) {
  reporter.Out() << FormatReport(kWarningMarker, Capped(message), reporter.Position());
  reporter.Out().flush();
}

}  // namespace q7
