#include "diagnostics/report.h"
#include "driver/context.h"
#include "scanner/scanner.h"
#include "statements/keyword_handlers.h"
#include "statements/library_routines.h"
#include "statements/token_routines.h"

namespace q7 {
namespace {

CounterLevel& NewestLevel(Context& ctx) { return ctx.stmt.CounterLevels.back(); }

void PushLevel(Context& ctx) {
  ctx.stmt.CounterLevels.emplace_back();
  ctx.stmt.ForDepth = static_cast<uint16_t>(ctx.stmt.CounterLevels.size());
}

void PopLevel(Context& ctx) {
  ctx.stmt.CounterLevels.pop_back();
  ctx.stmt.ForDepth = static_cast<uint16_t>(ctx.stmt.CounterLevels.size());
}

void ReadCounter(Context& ctx, CounterLevel& level) {
  ExpectIdentifier(ctx);
  if (const Symbol* param = ctx.Locals->Find(ctx.token.Text)) {
    level.Location = param->Value;
    level.IsParameter = true;
  } else if (const Symbol* global = ctx.Symbols->Lookup(ctx.token.Text); global && global->Kind == kwVar) {
    level.Location = global->Address;
    level.IsParameter = false;
  } else {
    Fatal(ctx, "identifier of counter expected");
  }
}

void ReadNumber(Context& ctx) {
  NextToken(ctx);
  ExpandConstant(ctx, ctx.token);
}

void ExpectNumber(Context& ctx) {
  ReadNumber(ctx);
  if (ctx.token.Class != tkNumber) Fatal(ctx, "must be number");
}

// number [.. number] {, number [.. number]}: one word per value
void EmitNumberList(Context& ctx) {
  CodeBuffer& code = *ctx.Code;
  for (;;) {
    uint16_t from = ctx.token.Number;
    ReadNumber(ctx);
    if (ctx.token.Text == "..") {
      ExpectNumber(ctx);
      uint32_t to = ctx.token.Number;
      for (uint32_t v = from; v <= to; ++v) code.EmitWord(static_cast<uint16_t>(v));
      ReadNumber(ctx);
    } else {
      code.EmitWord(from);
    }
    if (ctx.token.Text != ",") break;
    ExpectNumber(ctx);
  }
  UngetToken(ctx);
}

// Stores AX in the counter: mov [addr], ax or mov [bp+disp16], ax.
void EmitCounterStore(Context& ctx, const CounterLevel& level) {
  CodeBuffer& code = *ctx.Code;
  if (level.IsParameter && !ctx.stmt.StaticFrames) {
    code.EmitByte(0x89);
    code.EmitByte(0x86);
  } else {
    code.EmitByte(0xA3);
  }
  code.EmitWord(level.Location);
}

// push si; mov si, ax; L: push ax; lodsw; store counter; pop ax
void EmitCounterHead(Context& ctx, CounterLevel& level) {
  CodeBuffer& code = *ctx.Code;
  code.EmitStackOp(0x56);
  code.EmitWord(0xF08B);
  level.Label = code.MarkLabel();
  code.EmitPushAX();
  code.EmitByte(0xAD);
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
  code.EmitByte(0xE8);  // call over the table: pushes its address
  code.EmitWord(0);
  TopBlock(ctx)->StartAddr = code.Here();
  uint16_t position = 0;
  NextToken(ctx);
  do {
    PushLevel(ctx);
    ReadCounter(ctx, NewestLevel(ctx));
    NewestLevel(ctx).Position = ++position;
  } while (AcceptChar(ctx, ','));
  NextToken(ctx);
  ExpectKeyword(ctx, kwIn);
}

void HandleIn(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  // A second in, inside the body, would turn the loop heads into table.
  if (!top || top->Kind != kwFor || top->BodyOpen) StatementError(ctx, "for expected", TopKind(ctx));
  CodeBuffer& code = *ctx.Code;
  NextToken(ctx);
  switch (ctx.token.Class) {
    case tkIdent:
      Fatal(ctx, "invalid data set");
    case tkString:
      code.EmitZString(ctx.token.Text);
      break;
    case tkNumber:
      EmitNumberList(ctx);
      break;
    default:
      break;
  }
  // Without a word the loop would load its own code as the first value.
  if (code.Here() == top->StartAddr) Fatal(ctx, "invalid data set");
  code.PatchWord(static_cast<uint16_t>(top->StartAddr - 2), static_cast<uint16_t>(code.Here() - top->StartAddr));
  top->PatchAddr = code.MarkLabel();
  code.EmitPopAX();  // the table's address
  auto& levels = ctx.stmt.CounterLevels;
  std::size_t first = levels.size() - levels.back().Position;
  for (std::size_t i = first; i < levels.size(); ++i) EmitCounterHead(ctx, levels[i]);
  NextToken(ctx);
  ExpectKeyword(ctx, kwDo);
}

void HandleNext(Context& ctx) {
  BlockFrame* top = TopBlock(ctx);
  if (!top || top->Kind != kwFor) StatementError(ctx, "next without for", TopKind(ctx));
  CodeBuffer& code = *ctx.Code;
  uint16_t position;
  do {
    const CounterLevel& level = NewestLevel(ctx);
    position = level.Position;
    code.EmitWord(0xFE81);  // cmp si, last byte of the table
    code.EmitWord(static_cast<uint16_t>(top->PatchAddr - 1));
    code.EmitJumpTo(ccLess, level.Label);
    code.EmitStackOp(0x5E);  // pop si
    PopLevel(ctx);
  } while (position != 1);
  code.EmitPopAX();
  PopBlock(ctx);
}

}  // namespace q7
