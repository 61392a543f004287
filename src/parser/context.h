#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/code_buffer.h"
#include "diagnostics/report.h"
#include "libraries/library_loader.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/string_pool.h"
#include "parser/compile_observer.h"
#include "parser/statements/statement_state.h"
#include "platform/file_provider.h"
#include "platform/host_files.h"
#include "platform/heap_meter.h"
#include "scanner/options.h"
#include "scanner/scanner.h"
#include "scanner/source_stack.h"
#include "symbols/locals_and_constants.h"
#include "symbols/symbol_table.h"

namespace q7 {

// Everything one compilation owns. No compiler state lives outside it, so a
// process can run any number of compilations one after another. The layers
// below the parser get narrow handles to parts of it, never the whole.
struct Context {
  // Files come from the given provider (which must outlive the context), or
  // from the host's files.
  explicit Context(std::ostream& out, platform::FileProvider* files = nullptr);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  std::ostream* Out;  // where warnings are printed
  // Every file of the compile is read through Files; the folders of the
  // host's files are listed once per compile.
  std::unique_ptr<platform::HostFiles> OwnFiles;  // when none was given
  platform::FileProvider* Files;
  HeapMeter Heap;     // declared first: every counted object refers to it
  Options options;

  // Source reader and scanner; the source stack tells every report its position.
  SourceStack Sources;
  Reporter Report{*Out, Sources, *Files};
  Scanner Scan{Sources, options, Report, Heap};  // looks sources up through Files

  // Symbol tables.
  std::unique_ptr<SymbolTable> Symbols;
  std::unique_ptr<SymbolTable> CompiledFiles;
  std::unique_ptr<LocalList> Locals;
  ConstantList Constants{Heap};

  // Code.
  std::unique_ptr<CodeBuffer> Code;

  // Expressions.
  std::unique_ptr<ExprParser> Parser;
  PendingStringList PendingStrings{Heap};

  // Libraries.
  LibraryShelf Libraries{Heap, Report};

  // Statements.
  StatementState stmt;

  // Search paths from the configuration file, and its name when one was read.
  std::string ModulePath;
  std::string LibraryPath;
  std::optional<std::string> ConfigRead;

  // Told of definitions and uses when set (the front door's recorder).
  CompileObserver* Observer = nullptr;
};

// Start sequence steps 1 to 7: options, symbol tables with the predefined
// constant, keyword indexes, code buffer, expression parser, libraries,
// statement state. The configuration file is read separately.
void StartUp(Context& ctx);

// The global symbol of the name that the source being compiled sees.
inline Symbol* LookupGlobal(const Context& ctx, std::string_view name) {
  return ctx.Symbols->Lookup(name, ctx.stmt.DefaultVisibility);
}

// The subroutine being compiled; the scanner learns of it too, since a text
// may not end inside one.
inline void SetCurrentSub(Context& ctx, Symbol* sub) {
  ctx.stmt.CurrentSub = sub;
  ctx.Scan.InsideSubroutine = sub != nullptr;
}

// Tell the observer, if any, of a definition or a use at the current token.
inline void NoteDefinition(Context& ctx, const Symbol& symbol) {
  if (ctx.Observer) ctx.Observer->Defined(symbol, ctx.Sources.Mark());
}
inline void NoteUse(Context& ctx, const Symbol& symbol) {
  if (ctx.Observer) ctx.Observer->Used(symbol, ctx.Sources.Mark());
}

// A constant's name as the token stands for the constant's token; the
// observer hears of the use.
inline void ExpandConstant(Context& ctx, Token& token) {
  const NamedConstant* constant = ctx.Constants.Expand(token);
  if (constant && ctx.Observer) ctx.Observer->UsedConstant(constant->Ident.str(), ctx.Sources.Mark());
}

}  // namespace q7
