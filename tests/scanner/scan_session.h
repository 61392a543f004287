#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "scanner/scanner_parts.h"
#include "support/test_support.h"

namespace q7::test {

// A scanner reading one source text from a scratch file.
class ScanSession {
 public:
  explicit ScanSession(const std::string& text);

  Scanner& ctx() { return *parts_; }
  const std::string& path() const { return path_; }

  // Writes another file into the same scratch folder; returns its path.
  std::string WriteBeside(const std::string& name, const std::string& text) const;
  // Makes the reader treat the file as being inside a subroutine.
  void EnterSubroutine();

  // Describes every token up to the end token: "id:x", "num:31", "kw36:WHILE".
  std::vector<std::string> ScanAll();
  // Scans until an error and describes it as "message @line:column"; "no
  // error" when the input ends without one.
  std::string ScanUntilError();

 private:
  ScannerParts parts_;
  ScratchDir dir_;
  std::string path_;
};

// "kw36:WHILE", "id:x", "num:31", "str:it's", "delim:;", "end", ...
std::string Describe(const Token& token);
// "message @line:column", or "message" for a report without position.
std::string Describe(const CompileError& error);

// Runs f and describes the error it stops with; "no error" when it returns.
template <class F>
std::string ErrorFrom(F&& f) {
  try {
    f();
  } catch (const CompileError& e) {
    return Describe(e);
  }
  return "no error";
}

}  // namespace q7::test
