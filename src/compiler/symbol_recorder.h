#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/compiler.h"
#include "diagnostics/mark_resolver.h"
#include "parser/compile_observer.h"

namespace q7 {
struct Context;
}

namespace q7::compiler {

// Records every definition and use the statements report, and makes the
// result's Symbols and Uses of them once the compile ends (or fails).
class SymbolRecorder final : public CompileObserver {
 public:
  explicit SymbolRecorder(Context& ctx);

  void Defined(const q7::Symbol& symbol, const std::optional<SourceMark>& at) override;
  void DefinedConstant(std::string_view name, const Token& value, const std::optional<SourceMark>& at) override;
  void Entered(const q7::Symbol& subroutine) override;
  void Used(const q7::Symbol& symbol, const std::optional<SourceMark>& at) override;
  void UsedConstant(std::string_view name, const std::optional<SourceMark>& at) override;
  void DefaultGiven(const q7::Symbol& parameter, const Token& value) override;

  // Fills the result's Symbols and Uses; its Placements give the sizes.
  void Finish(Result& result);

 private:
  struct Entry {
    Symbol out;
    const q7::Symbol* global = nullptr;  // a global's Symbol, read again at the end
    bool defined = false;
  };
  struct Place {
    std::string file;
    uint32_t line = 0;
    uint32_t column = 0;
  };
  std::size_t EntryFor(const q7::Symbol& symbol);
  Place Locate(const std::optional<SourceMark>& at);
  void SetPlace(Symbol& out, const std::optional<SourceMark>& at);
  std::string CommentAbove(const std::optional<SourceMark>& at);

  Context& ctx_;
  MarkResolver marks_;
  std::vector<Entry> entries_;
  std::unordered_map<const q7::Symbol*, std::size_t> index_;  // the newest entry of each Symbol
  std::unordered_map<const q7::Symbol*, std::string> defaults_;  // of the subroutine being defined, as written
  std::vector<std::size_t> parameters_;                       // of the subroutine being defined, in order
  std::vector<Use> uses_;
  std::unordered_map<std::string, std::size_t> constants_;  // the newest entry of each constant's name
  std::unordered_map<std::string, std::string> shownNames_;
  std::unordered_map<std::string, std::vector<uint8_t>> texts_;
};

// The comment written right above the definition whose name starts at
// offset: a run of "{...}" comments ending on the line before it, with only
// blanks between them; their texts trimmed, one a line. Empty when none.
std::string CommentAbove(const std::vector<uint8_t>& text, std::size_t offset);

}  // namespace q7::compiler
