#pragma once
#include <optional>
#include <string_view>

#include "diagnostics/source_mark.h"
#include "scanner/token.h"
#include "symbols/symbol_table.h"

namespace q7 {

// Told by the statements of each name they define and each use of a name,
// with where its token starts; the front door records them for a result.
// A parameter's Symbol is valid until the subroutine's RET.
class CompileObserver {
 public:
  virtual void Defined(const Symbol& symbol, const std::optional<SourceMark>& at) = 0;
  virtual void DefinedConstant(std::string_view name, const Token& value, const std::optional<SourceMark>& at) = 0;
  // The subroutine's parameters are complete: their frame places are known.
  virtual void Entered(const Symbol& subroutine) = 0;
  virtual void Used(const Symbol& symbol, const std::optional<SourceMark>& at) = 0;
  // A "<default>" parameter's value token, as the constants left it.
  virtual void DefaultGiven(const Symbol& parameter, const Token& value) = 0;
  // A constant's name that stood for its token.
  virtual void UsedConstant(std::string_view name, const std::optional<SourceMark>& at) = 0;

 protected:
  ~CompileObserver() = default;
};

}  // namespace q7
