#include "codegen/emitters.h"
#include "scanner/reader.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "scanner/scanner.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/library_routines.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

CounterLevel& NewestLevel(Context& ctx) { return ctx.stmt.CounterLevels.back(); }

void PushLevel(Context& ctx) { ctx.stmt.CounterLevels.emplace_back(); }
void PopLevel(Context& ctx) { ctx.stmt.CounterLevels.pop_back(); }

void ReadCounter(Context& ctx, CounterLevel& level) {
  ExpectIdentifier(ctx);
  if (const Symbol* param = ctx.Locals->Find(ctx.Scan.token.Text)) {
    NoteUse(ctx, *param);
    level.Location = param->FrameOffset;
    level.IsParameter = true;
  } else if (const Symbol* global = LookupGlobal(ctx, ctx.Scan.token.Text); global && global->Kind == SymbolKind::Var) {
    NoteUse(ctx, *global);
    level.Location = global->Address;
    level.IsParameter = false;
  } else {
    Fatal(ctx.Report, "identifier of counter expected");
  }
}

void ReadNumber(Context& ctx) {
  NextToken(ctx.Scan);
  ExpandConstant(ctx, ctx.Scan.token);
}

void ExpectNumber(Context& ctx) {
  ReadNumber(ctx);
  if (ctx.Scan.token.Class != tkNumber) Fatal(ctx.Report, "must be number");
}

// number [.. number] {, number [.. number]}: one word per value
void EmitNumberList(Context& ctx) {
  CodeBuffer& code = *ctx.Code;
  for (;;) {
    uint16_t from = ctx.Scan.token.Number;
    ReadNumber(ctx);
    if (ctx.Scan.token.Text == "..") {
      ExpectNumber(ctx);
      uint32_t to = ctx.Scan.token.Number;
      for (uint32_t v = from; v <= to; ++v) code.EmitWord(static_cast<uint16_t>(v));
      ReadNumber(ctx);
    } else {
      code.EmitWord(from);
    }
    if (ctx.Scan.token.Text != ",") break;
    ExpectNumber(ctx);
  }
  UngetToken(ctx.Scan);
}

// Stores AX in the counter: mov [addr], ax or mov [bp+disp16], ax.
void EmitCounterStore(Context& ctx, const CounterLevel& level) {
  CodeBuffer& code = *ctx.Code;
  if (level.IsParameter && !ctx.stmt.StaticFrames) EmitStoreFrameSlotWide(code, level.Location);
  else EmitStoreGlobal(code, level.Location);
}

// push si; mov si, ax; L: push ax; lodsw; store counter; pop ax
void EmitCounterHead(Context& ctx, CounterLevel& level) {
  CodeBuffer& code = *ctx.Code;
  EmitPushSI(code);
  EmitSetSIFromAX(code);
  level.Label = code.MarkLabel();
  code.EmitPushAX();
  EmitLoadNextWord(code);
  EmitCounterStore(ctx, level);
  code.EmitPopAX();
}

}  // namespace

// for counter {, counter} in data do body next
void HandleFor(Context& ctx) {
  // The loop compares SI with the table's absolute address.
  if (InLibraryRoutine(ctx)) RefuseInLibraryRoutine(ctx, "loops over a data set");
  PushBlock(ctx, kwFor);
  CodeBuffer& code = *ctx.Code;
  code.EmitPushAX();
  TopBlock(ctx)->StartAddr = code.EmitCallPlaceholder();  // a call over the table pushes its address
  std::size_t position = 0;
  NextToken(ctx.Scan);
  do {
    PushLevel(ctx);
    ReadCounter(ctx, NewestLevel(ctx));
    NewestLevel(ctx).Position = ++position;
  } while (AcceptChar(ctx, ','));
  TopBlock(ctx)->Counters = position;
  NextToken(ctx.Scan);
  ExpectKeyword(ctx, kwIn);
}

void HandleIn(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  // A second in, inside the body, would turn the loop heads into table.
  if (!top || top->Kind != kwFor || top->BodyOpen) StatementError(ctx, "for expected", TopKind(ctx));
  CodeBuffer& code = *ctx.Code;
  NextToken(ctx.Scan);
  switch (ctx.Scan.token.Class) {
    case tkIdent:
      Fatal(ctx.Report, "invalid data set");
    case tkString:
      code.EmitZString(ctx.Scan.token.Text);
      break;
    case tkNumber:
      EmitNumberList(ctx);
      break;
    default:
      break;
  }
  // Without a word the loop would load its own code as the first value.
  if (code.Here() == top->StartAddr) Fatal(ctx.Report, "invalid data set");
  code.PatchRel16(top->StartAddr, code.Here());
  top->PatchAddr = code.MarkLabel();
  code.EmitPopAX();  // the table's address
  auto& levels = ctx.stmt.CounterLevels;
  std::size_t first = levels.size() - levels.back().Position;
  for (std::size_t i = first; i < levels.size(); ++i) EmitCounterHead(ctx, levels[i]);
  NextToken(ctx.Scan);
  ExpectKeyword(ctx, kwDo);
}

void HandleNext(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (!top || top->Kind != kwFor) StatementError(ctx, "next without for", TopKind(ctx));
  CodeBuffer& code = *ctx.Code;
  std::size_t position;
  do {
    const CounterLevel& level = NewestLevel(ctx);
    position = level.Position;
    EmitCompareSI(code, static_cast<uint16_t>(top->PatchAddr - 1));  // the last byte of the table
    code.EmitJumpTo(ccLess, level.Label);
    EmitPopSI(code);
    PopLevel(ctx);
  } while (position != 1);
  code.EmitPopAX();
  PopBlock(ctx);
}

}  // namespace q7
