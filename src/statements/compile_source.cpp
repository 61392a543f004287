#include "statements/compile_source.h"

#include "codegen/byte_sequences.h"
#include "diagnostics/report.h"
#include "driver/context.h"
#include "expressions/expression_parser.h"
#include "expressions/string_pool.h"
#include "scanner/scanner.h"
#include "statements/keyword_handlers.h"
#include "statements/library_routines.h"
#include "symbols/forward_refs.h"

namespace q7 {
namespace {

// The .COM start-up: both stacks, then main. Returns the address just past
// the displacement of the call or jump to main.
uint16_t EmitStartup(Context& ctx) {
  CodeBuffer& code = *ctx.Code;
  uint16_t sp = static_cast<uint16_t>(0xFFF5 - ctx.options.R);
  code.EmitStackOp(0xFC);  // cld
  code.EmitStackOp(0x58);  // pop ax: the 0000h DOS leaves on the stack
  code.EmitByte(0xBD);     // mov bp, 0FFF5h
  code.EmitWord(0xFFF5);
  code.EmitByte(0xBC);  // mov sp, FFF5h - $R
  code.EmitWord(sp);
  if (ctx.options.J) {
    code.EmitStackOp(0x50);  // push ax: main returns to the PSP's INT 20h
    code.EmitByte(0xE9);     // jmp main
    code.EmitWord(0);
    return code.Here();
  }
  code.EmitByte(0xE8);  // call main
  code.EmitWord(0);
  uint16_t patch = code.Here();
  code.EmitHex(seq::TerminateProgram);
  return patch;
}

// What ret places behind a subroutine; end may leave one open, and its
// calls of routines with their own code must still reach a copy.
void PlacePendingCode(Context& ctx) {
  FlushStrings(ctx);
  ctx.Code->FlushLibraryCalls();
}

uint16_t EmitLibraryHeader(Context& ctx) {
  ctx.Code->EmitHex(seq::LibraryMagic);
  ctx.Code->EmitWord(0);  // chain head
  return ctx.Code->Here();
}

void CompileModule(Context& ctx) {
  ctx.stmt.TargetKind = kTargetModule;
  ctx.stmt.DefaultVisibility = kPublic;
  uint16_t startupPatch = EmitStartup(ctx);
  CompileStatements(ctx);
  PlacePendingCode(ctx);
  Symbol* main = ctx.Symbols->Lookup("main");
  if (!main || main->Value == 0) Fatal(ctx, "subroutine main must be defined");
  ctx.Code->PatchWord(static_cast<uint16_t>(startupPatch - 2), static_cast<uint16_t>(main->Address - startupPatch));
}

// A library source used by another file is compiled in place as part of
// that file: inside a module its routines get the frames of a module's
// subroutines, inside a library they become routines of that library.
void CompileLibrary(Context& ctx) {
  const bool used = ctx.stmt.UseDepth != 0;
  if (!used) {
    ctx.stmt.TargetKind = kTargetLibrary;
    ctx.Code->CopyRoutinesPerRange(true);
  }
  ctx.stmt.DefaultVisibility = kPrivate;
  uint16_t startupPatch = EmitLibraryHeader(ctx);
  CompileStatements(ctx);
  SkipPendingCode(ctx);
  PlacePendingCode(ctx);
  CloseLibraryRoutine(ctx);
  ctx.Symbols->ResetLibraryVisibility();
  ctx.Code->PatchWord(static_cast<uint16_t>(startupPatch - 2), ctx.stmt.ExportChain);
}

}  // namespace

void InitStatements(Context& ctx) {
  ctx.stmt = StatementState{};
  ctx.CompiledFiles = std::make_unique<SymbolTable>(ctx);
}

void CompileSourceFile(Context& ctx, const std::string& path) {
  if (ctx.CompiledFiles->Lookup(path)) return;
  ctx.CompiledFiles->Define(path, kwModule, 0, kPublic);
  OpenSource(ctx, path);
  ctx.stmt.EndReached = false;
  NextToken(ctx);
  if (ctx.token.KeywordIndex == kwModule) {
    CompileModule(ctx);
  } else if (ctx.token.KeywordIndex == kwLibrary) {
    CompileLibrary(ctx);
  } else {
    Fatal(ctx, "module or library expected");
  }
  FixForwardCalls(ctx);
  ctx.Symbols->CheckUnresolved();
  CloseSource(ctx);
}

void CompileStatements(Context& ctx) {
  UngetToken(ctx);
  do {
    NextToken(ctx);
    const Token& token = ctx.token;
    switch (token.Class) {
      case tkIdent:
      case tkNumber:
      case tkString:
        if (!ctx.stmt.CurrentSub) Fatal(ctx, "syntax error");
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
        Fatal(ctx, "unexpected end of file");
      default:
        Fatal(ctx, "syntax error");
    }
  } while (!ctx.stmt.EndReached);
}

void FixForwardCalls(Context& ctx) { PatchTouchedForwardReferences(ctx); }

}  // namespace q7
