#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "diagnostics/report.h"
#include "expressions/expression_parser.h"
#include "expressions/string_pool.h"
#include "libraries/library_loader.h"
#include "platform/heap_meter.h"
#include "scanner/keywords.h"
#include "scanner/options.h"
#include "scanner/source_stack.h"
#include "scanner/token.h"
#include "statements/statement_state.h"
#include "symbols/locals_and_constants.h"
#include "symbols/symbol_table.h"

namespace q7 {

// Everything one compilation owns. No compiler state lives outside it, so a
// process can run any number of compilations one after another.
struct Context {
  explicit Context(std::ostream& out);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  std::ostream* Out;  // where warnings are printed
  DiagnosticOptions Diagnostics;
  HeapMeter Heap;     // declared first: every counted object refers to it
  Options options;

  // Source reader and scanner.
  std::unique_ptr<SourceFile> CurrentSource;  // top of the source stack
  Token token;
  KeywordIndexTables KeywordIndex;
  uint8_t CurrentHandler = 0;

  // Symbol tables.
  std::unique_ptr<SymbolTable> Symbols;
  std::unique_ptr<SymbolTable> CompiledFiles;
  std::unique_ptr<LocalList> Locals;
  std::unique_ptr<NamedConstant> Constants;  // newest first

  // Code.
  std::unique_ptr<CodeBuffer> Code;

  // Expressions.
  std::unique_ptr<ExprParser> Parser;
  std::vector<StringFixup> PendingStrings;  // oldest first

  // Libraries.
  std::vector<std::unique_ptr<LibraryImage>> LoadedLibraries;

  // Statements.
  StatementState stmt;

  // Where each name that was still undefined was used first.
  std::unordered_map<const Symbol*, SourceSpot> FirstUses;

  // Told of each library file loaded, with its bytes, so a front end can
  // look into it (for hazards) and warn at the statement that used it.
  std::function<void(const std::string& path, const std::vector<uint8_t>& bytes)> OnLibraryLoaded;

  // Driver.
  std::string ModulePath;
  std::string LibraryPath;
};

// Start sequence steps 1 to 7: options, symbol tables with the predefined
// constant, keyword indexes, code buffer, expression parser, libraries,
// statement state. The configuration file is read separately.
void StartUp(Context& ctx);

}  // namespace q7
