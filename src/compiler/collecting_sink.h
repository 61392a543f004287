#pragma once
#include <vector>

#include "compiler/compiler.h"
#include "diagnostics/diagnostic.h"

namespace q7::compiler {

// Takes the reporter's warnings into a result as they come, each with its
// place resolved while the files are as the compile read them.
class CollectingSink final : public DiagnosticSink {
 public:
  CollectingSink(const Reporter& reporter, std::vector<compiler::Diagnostic>& into)
      : reporter_(reporter), into_(into) {}
  void Take(const q7::Diagnostic& diagnostic) override;

 private:
  const Reporter& reporter_;
  std::vector<compiler::Diagnostic>& into_;
};

// The result's form of a diagnostic, its marks resolved by the reporter.
compiler::Diagnostic Resolved(const Reporter& reporter, const q7::Diagnostic& diagnostic);

}  // namespace q7::compiler
