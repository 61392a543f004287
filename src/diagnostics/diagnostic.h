#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/source_mark.h"

namespace q7 {

enum class WarningKind : uint8_t;

enum class Severity : uint8_t { Error, Warning };

// A remark attached to a diagnostic, pointing at a place of its own.
struct DiagnosticNote {
  std::optional<SourceMark> mark;
  std::string message;
};

// One error or warning as the compile found it, before any format.
struct Diagnostic {
  Severity severity = Severity::Error;
  std::optional<WarningKind> warning;      // nothing for an error
  std::string message;
  std::optional<SourcePosition> position;  // where the reading stood: the classic report's place
  std::optional<SourceMark> mark;          // where the token it is about starts
  std::vector<DiagnosticNote> notes;
};

// Takes each warning as it is given, in place of printing it.
class DiagnosticSink {
 public:
  virtual void Take(const Diagnostic& diagnostic) = 0;

 protected:
  ~DiagnosticSink() = default;
};

}  // namespace q7
