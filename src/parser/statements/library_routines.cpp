/*
 * Keeps at most one routine range open, in OpenRoutine and RangeSkip: EndLibraryRoutine opens it,
 * the skip functions put one jump into it, and CloseLibraryRoutine patches that jump and copies
 * the bytes into the symbol. With no range open, skipping and closing do nothing, so callers need
 * not test first.
 */
#include "parser/statements/library_routines.h"

#include "codegen/emitters.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "symbols/forward_refs.h"

namespace q7 {

bool InLibraryRoutine(const Context& ctx) {
  return ctx.stmt.Target == TargetKind::Library && ctx.stmt.CurrentSub != nullptr;
}

void RefuseInLibraryRoutine(Context& ctx, const std::string& what) {
  Fatal(ctx.Report, "library routine (" + ctx.stmt.CurrentSub->Ident.str() + ") " + what);
}

void EndLibraryRoutine(Context& ctx, Symbol& routine) {
  ctx.stmt.OpenRoutine = &routine;
  // Kept apart because ParamBytes already describes the next routine when its entry closes this
  // range.
  ctx.stmt.OpenRoutineParamBytes = ctx.stmt.ParamBytes;
  ctx.stmt.RangeSkip = 0;
}

void SkipToRangeEnd(Context& ctx) {
  if (ctx.stmt.OpenRoutine == nullptr || ctx.stmt.RangeSkip != 0) return;
  ctx.stmt.RangeSkip = EmitJumpPlaceholder(*ctx.Code);
}

void SkipPendingCode(Context& ctx) {
  if (!ctx.PendingStrings.empty() || ctx.Code->CallCount() != 0) SkipToRangeEnd(ctx);
}

void CloseLibraryRoutine(Context& ctx) {
  Symbol* routine = ctx.stmt.OpenRoutine;
  if (routine == nullptr) return;
  CodeBuffer& code = *ctx.Code;
  const uint16_t skip = ctx.stmt.RangeSkip;
  if (skip != 0) code.PatchRel16(skip, code.Here());
  routine->OwnedCode.clear();
  for (uint16_t at = routine->Address; at != code.Here(); ++at) routine->OwnedCode.push_back(code.ByteAt(at));
  // Taken after the last push_back, since growing the vector can move its bytes.
  routine->CodeBytes = routine->OwnedCode.data();
  routine->CodeSize = static_cast<uint16_t>(routine->OwnedCode.size());
  routine->ParamSize = ctx.stmt.OpenRoutineParamBytes;
  routine->HasCode = true;
  UpdateHeldSize(*routine);
  ctx.stmt.OpenRoutine = nullptr;
  ctx.stmt.RangeSkip = 0;
}

}  // namespace q7
