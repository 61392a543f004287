#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/source_mark.h"
#include "diagnostics/warning_kinds.h"

namespace q7 {

enum class Severity : uint8_t { Error, Warning };

// More about a report, at a place of its own: the construct still open,
// where a name was defined.
struct DiagnosticNote {
  std::optional<SourceMark> mark;
  std::string message;
};

// One error or warning as the compiler finds it, before any format.
struct Diagnostic {
  Severity severity = Severity::Error;
  std::optional<WarningKind> kind;         // warnings only
  std::optional<SourceMark> mark;          // the exact place
  std::optional<SourcePosition> position;  // where the scanner stood, for the classic form
  std::string message;
  std::vector<DiagnosticNote> notes;
};

// Takes each warning as it is given. Without a sink the reporter prints
// it at once; a sink may collect it instead (nothing owns one through this
// base).
class DiagnosticSink {
 public:
  virtual void Take(const Diagnostic& diagnostic) = 0;

 protected:
  ~DiagnosticSink() = default;
};

}  // namespace q7
