/*
 * Turns the reporter's diagnostics into the self-contained form the compile result holds. Warnings
 * arrive through Take and are appended in order, while the compile's error handler calls Resolved
 * directly. Both paths look up marks through the same reporter, which must therefore outlive the
 * sink.
 */
#include "compiler/collecting_sink.h"

namespace q7::compiler {
namespace {

// A diagnostic and each of its notes take their place the same way.
template <typename Placed>
void PlaceAt(Placed& into, const std::optional<SourceSpot>& spot) {
  // Without a spot the place fields keep their defaults, and the message is still reported.
  if (!spot) return;
  into.File = spot->file;
  into.Line = spot->line;
  into.Column = spot->column;
  into.SourceLine = spot->lineText;
  into.SourceLineColumn = spot->textColumn;
  into.SourceLineCut = spot->textCut;
}

}  // namespace

compiler::Diagnostic Resolved(const Reporter& reporter, const q7::Diagnostic& diagnostic) {
  compiler::Diagnostic out;
  out.Severity = diagnostic.severity;
  // Stays unset for a diagnostic that carries no warning kind.
  if (diagnostic.warning) out.Warning = WarningName(*diagnostic.warning);
  out.Message = diagnostic.message;
  out.ClassicPosition = diagnostic.position;
  PlaceAt(out, reporter.Spot(diagnostic.mark));
  for (const DiagnosticNote& note : diagnostic.notes) {
    Note resolved;
    resolved.Message = note.message;
    // Each note has its own mark, so it may point to another file or line than its diagnostic.
    PlaceAt(resolved, reporter.Spot(note.mark));
    out.Notes.push_back(std::move(resolved));
  }
  return out;
}

void CollectingSink::Take(const q7::Diagnostic& diagnostic) { into_.push_back(Resolved(reporter_, diagnostic)); }

}  // namespace q7::compiler
