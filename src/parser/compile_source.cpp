#include "parser/compile_source.h"
#include "scanner/reader.h"

#include "codegen/emitters.h"
#include "codegen/reference_patching.h"
#include "libraries/library_layout.h"
#include "parser/statements/library_routines.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/string_pool.h"
#include "scanner/scanner.h"
#include "parser/statements/keyword_handlers.h"

namespace q7 {
namespace {

// The return stack grows down from here, $R bytes of it above the data stack.
constexpr uint16_t kReturnStackTop = 0xFFF5;

// The .COM start-up: both stacks, then main. Returns the address just past
// the displacement of the call or jump to main.
uint16_t EmitStartup(Context& ctx) {
  // Below its top, inside the segment: a larger $R would wrap the stack pointer.
  if (ctx.options.R > kReturnStackTop) Fatal(ctx.Report, "return stack ($R) of more than 65525 bytes");
  const uint16_t sp = static_cast<uint16_t>(kReturnStackTop - ctx.options.R);
  return EmitProgramStartup(*ctx.Code, kReturnStackTop, sp, ctx.options.J);
}

// What ret places behind a subroutine; end may leave one open, and its
// calls of routines with their own code must still reach a copy.
void PlacePendingCode(Context& ctx) {
  FlushStrings(ctx);
  ctx.Code->FlushLibraryCalls();
}

// The magic and the chain head; returns the address just past the head.
uint16_t EmitLibraryHeader(Context& ctx) {
  const char* magic = library_layout::kMagic;
  ctx.Code->EmitBytes(reinterpret_cast<const uint8_t*>(magic), library_layout::kMagicSize);
  ctx.Code->EmitWord(0);  // chain head
  return ctx.Code->Here();
}

void CompileModule(Context& ctx) {
  ctx.stmt.Target = TargetKind::Module;
  ctx.stmt.DefaultVisibility = kPublic;
  uint16_t startupPatch = EmitStartup(ctx);
  CompileStatements(ctx);
  PlacePendingCode(ctx);
  Symbol* main = LookupGlobal(ctx, "main");
  if (!main || main->Priority == 0) Fatal(ctx.Report, "subroutine main must be defined");
  ctx.Code->PatchRel16(startupPatch, main->Address);
}

// A library source used by another file is compiled in place as part of
// that file: inside a module its routines get the frames of a module's
// subroutines, inside a library they become routines of that library.
void CompileLibrary(Context& ctx) {
  const bool used = ctx.stmt.UseDepth != 0;
  if (!used) {
    ctx.stmt.Target = TargetKind::Library;
    ctx.Code->CopyRoutinesPerRange(true);
  }
  ctx.stmt.DefaultVisibility = kPrivate;
  uint16_t chainHeadEnd = EmitLibraryHeader(ctx);
  CompileStatements(ctx);
  SkipPendingCode(ctx);
  PlacePendingCode(ctx);
  CloseLibraryRoutine(ctx);
  ctx.Symbols->ResetLibraryVisibility();
  ctx.Code->PatchWordBefore(chainHeadEnd, ctx.stmt.ExportChain);
}

}  // namespace

void InitStatements(Context& ctx) {
  ctx.stmt = StatementState{};
  ctx.CompiledFiles = std::make_unique<SymbolTable>(ctx.Heap, ctx.Report);
}

void CompileSourceFile(Context& ctx, const std::string& path) {
  // Compiled file names are all public: any source sees them.
  if (ctx.CompiledFiles->Lookup(path, kPublic)) return;
  ctx.CompiledFiles->Define(path, SymbolKind::Module, 0, kPublic);
  OpenSource(ctx.Scan, path);
  ctx.stmt.EndReached = false;
  NextToken(ctx.Scan);
  if (ctx.Scan.token.KeywordIndex == kwModule) {
    CompileModule(ctx);
  } else if (ctx.Scan.token.KeywordIndex == kwLibrary) {
    CompileLibrary(ctx);
  } else {
    Fatal(ctx.Report, "module or library expected");
  }
  PatchTouchedForwardReferences(*ctx.Code, *ctx.Symbols);
  ctx.Symbols->CheckUnresolved();
  CloseSource(ctx.Scan);
}

CompiledImage CompileProgram(Context& ctx, const std::string& path) {
  CompileSourceFile(ctx, path);
  return CompiledImage{ctx.Code->View(), ctx.stmt.Target};
}

void CompileStatements(Context& ctx) {
  UngetToken(ctx.Scan);
  do {
    NextToken(ctx.Scan);
    const Token& token = ctx.Scan.token;
    switch (token.Class) {
      case tkIdent:
      case tkNumber:
      case tkString:
        if (!ctx.stmt.CurrentSub) Fatal(ctx.Report, "syntax error");
        CompileExpression(ctx);
        break;
      case tkKeyword:
        KeywordHandlers[token.KeywordIndex](ctx);
        break;
      case tkDelimiter:
        if (!token.Text.empty() && token.Text != ";") CompileExpression(ctx);
        break;
      case tkEnd:
        // Without this the loop would wait for an end that never comes.
        Fatal(ctx.Report, "unexpected end of file");
      default:
        Fatal(ctx.Report, "syntax error");
    }
  } while (!ctx.stmt.EndReached);
}

}  // namespace q7
