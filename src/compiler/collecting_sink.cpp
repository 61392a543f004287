#include "compiler/collecting_sink.h"

namespace q7::compiler {

compiler::Diagnostic Resolved(const Reporter& reporter, const q7::Diagnostic& diagnostic) {
  compiler::Diagnostic out;
  out.Severity = diagnostic.severity;
  if (diagnostic.warning) out.Warning = WarningName(*diagnostic.warning);
  out.Message = diagnostic.message;
  out.ClassicPosition = diagnostic.position;
  if (std::optional<SourceSpot> spot = reporter.Spot(diagnostic.mark)) {
    out.File = spot->file;
    out.Line = spot->line;
    out.Column = spot->column;
    out.SourceLine = spot->lineText;
    out.SourceLineColumn = spot->textColumn;
    out.SourceLineCut = spot->textCut;
  }
  for (const DiagnosticNote& note : diagnostic.notes) {
    Note resolved;
    resolved.Message = note.message;
    if (std::optional<SourceSpot> spot = reporter.Spot(note.mark)) {
      resolved.File = spot->file;
      resolved.Line = spot->line;
      resolved.Column = spot->column;
      resolved.SourceLine = spot->lineText;
      resolved.SourceLineColumn = spot->textColumn;
      resolved.SourceLineCut = spot->textCut;
    }
    out.Notes.push_back(std::move(resolved));
  }
  return out;
}

void CollectingSink::Take(const q7::Diagnostic& diagnostic) { into_.push_back(Resolved(reporter_, diagnostic)); }

}  // namespace q7::compiler
