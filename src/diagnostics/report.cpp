#include "diagnostics/report.h"

#include <ostream>

#include "driver/context.h"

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

std::optional<SourcePosition> PositionOf(const SourceFile* source) {
  if (!source) return std::nullopt;
  return SourcePosition{source->Name, source->Line, source->Column};
}

void FatalAt(const SourceFile* source, const std::string& message) {
  throw CompileError(Capped(message), PositionOf(source));
}

void Fatal(Context& ctx, const std::string& message) { FatalAt(ctx.CurrentSource.get(), message); }

void Warn(Context& ctx, const std::string& message) {
  *ctx.Out << FormatReport(kWarningMarker, Capped(message), PositionOf(ctx.CurrentSource.get()));
  ctx.Out->flush();
}

}  // namespace q7
