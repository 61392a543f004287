#include "diagnostics/report.h"

#include <algorithm>
#include <ostream>

#include "driver/context.h"
#include "platform/files.h"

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

std::optional<SourceSpot> SpotOf(const SourceFile* source) {
  if (!source) return std::nullopt;
  return SpotOf(source, source->tokenStart);
}

std::optional<SourceSpot> SpotOf(const SourceFile* source, const TokenStart& start) {
  if (!source) return std::nullopt;
  const std::vector<uint8_t>& text = source->text;
  std::size_t lineEnd = std::min(start.LineStart, text.size());
  while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r' && text[lineEnd] != 0x1A) ++lineEnd;
  SourceSpot spot;
  spot.file = source->Name;
  spot.line = start.Line;
  spot.column = static_cast<uint32_t>(start.Offset - start.LineStart + 1);
  spot.lineText.assign(text.begin() + static_cast<std::ptrdiff_t>(std::min(start.LineStart, text.size())),
                       text.begin() + static_cast<std::ptrdiff_t>(lineEnd));
  return spot;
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

void FatalAt(const SourceFile* source, const std::string& message) {
  throw CompileError(Capped(message), PositionOf(source), SpotOf(source));
}

void Fatal(Context& ctx, const std::string& message) { FatalAt(ctx.CurrentSource.get(), message); }

void FatalAtSpot(Context& ctx, const std::string& message, const std::optional<SourceSpot>& spot) {
  throw CompileError(Capped(message), PositionOf(ctx.CurrentSource.get()), spot ? spot : SpotOf(ctx.CurrentSource.get()));
}

void Warn(Context& ctx, WarningKind kind, const std::string& message) {
  WarnAt(ctx, kind, message, SpotOf(ctx.CurrentSource.get()));
}

void WarnAt(Context& ctx, WarningKind kind, const std::string& message, const std::optional<SourceSpot>& spot) {
  const DiagnosticOptions& options = ctx.Diagnostics;
  if (!options.IsEnabled(kind)) return;
  if (options.ShowSource) {
    *ctx.Out << FormatSpotReport(options.Program, "warning", Capped(message), spot);
  } else {
    *ctx.Out << FormatReport(kWarningMarker, Capped(message), PositionOf(ctx.CurrentSource.get()));
  }
  ctx.Out->flush();
}

}  // namespace q7
