/*
 * Turns the item list of an inline statement into raw bytes. Inside a subroutine the items go
 * straight into the program's code, and addresses not known yet are noted for a later fixup.
 * Outside one they are built in a scratch buffer and become the body kept in the routine's symbol,
 * while their strings are placed in the program's code. Both paths share InlineItems, whose
 * topLevel flag selects how addresses are resolved.
 */
#include <memory>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "symbols/forward_refs.h"
#include "expressions/string_pool.h"
#include "scanner/scanner.h"
#include "statements/keyword_handlers.h"
#include "statements/library_routines.h"
#include "statements/token_routines.h"

namespace q7 {
namespace {

// A string item of a stored body: the word at Offset receives its address.
struct BodyString {
  uint16_t Offset;
  std::string Text;
};

// In top-level mode Read leaves both lists filled with offsets into target; otherwise they stay
// empty.
class InlineItems {
 public:
  InlineItems(Context& ctx, CodeBuffer& target, bool topLevel) : ctx_(ctx), target_(target), topLevel_(topLevel) {}

  // ( item {, item} )
  void Read() {
    ExpectChar(ctx_, '(');
    do {
      NextToken(ctx_);
      EmitItem(ctx_.token);
      NextToken(ctx_);
    } while (ctx_.token.Text == ",");
    UngetToken(ctx_);
    ExpectChar(ctx_, ')');
  }

  std::vector<BodyString> strings;
  std::vector<BodyAddressRef> addressRefs;

 private:
  void EmitItem(const Token& token) {
    switch (token.Class) {
      case tkNumber:
        // Only the low byte is kept: 0x1234 emits 0x34.
        target_.EmitByte(static_cast<uint8_t>(token.Number));
        break;
      case tkString:
        if (!topLevel_ && InLibraryRoutine(ctx_)) RefuseInLibraryRoutine(ctx_, "takes the address of a string in INLINE");
        target_.EmitWord(0x9090);
        if (topLevel_) strings.push_back(BodyString{static_cast<uint16_t>(target_.Here() - 2), token.Text});
        else AddStringFixup(ctx_, target_.Here(), token.Text);
        break;
      case tkIdent:
        EmitName(token.Text);
        break;
      default:
        break;  // keywords and delimiters between commas emit nothing
    }
  }

  void EmitName(const std::string& name) {
    // A parameter hides a global of the same name; in a static frame its Value is already an
    // absolute address.
    if (const Symbol* param = ctx_.Locals->Find(name)) {
      // Parameters exist only inside a subroutine, where the target is Code.
      if (param->Value <= 127) ctx_.Code->EmitByte(static_cast<uint8_t>(param->Value));
      else ctx_.Code->EmitWord(param->Value);
      return;
    }
    Symbol* global = ctx_.Symbols->Lookup(name);
    if (!global) Fatal(ctx_, "undefined identifier " + name);
    if (!topLevel_ && InLibraryRoutine(ctx_)) RefuseInLibraryRoutine(ctx_, "takes the address of " + name);
    // A subroutine without code yet has Address 0, so the word emitted below is a placeholder; its
    // place is noted first, while Here still points at it.
    if (global->Kind == kwSub && global->HasCode == 0 && global->Address == 0) {
      if (topLevel_) addressRefs.push_back(BodyAddressRef{target_.Here(), global});
      else AddAddressRef(*global, target_.Here());
    }
    target_.EmitWord(global->Address);
  }

  Context& ctx_;
  CodeBuffer& target_;
  bool topLevel_;
};

// inline name [[priority]] ( items ): a routine stored with its own code
void DefineInlineRoutine(Context& ctx) {
  NextToken(ctx);
  const std::string name = ctx.token.Text;
  Symbol* routine = ctx.Symbols->Lookup(name);
  if (!routine) {
    routine = ctx.Symbols->Define(name, kwSub, 1, ctx.stmt.DefaultVisibility);
  } else {
    if (routine->Value != 0) Fatal(ctx, "subroutine allready defined");
    routine->Kind = kwSub;
  }
  uint8_t priority = static_cast<uint8_t>(ReadSizeSuffix(ctx));
  routine->Value = priority == 0 ? 1 : priority;
  routine->HasCode = 1;

  auto scratch = MakeInlineScratch(ctx);
  InlineItems items(ctx, *scratch, true);
  items.Read();

  // The image is taken before the scratch buffer goes; items still refers to that buffer, so only
  // its lists may be used afterwards.
  std::vector<uint8_t> body = scratch->Image();
  scratch.reset();
  // String items get the address of their text, placed in the code here.
  CodeBuffer& code = *ctx.Code;
  for (auto s = items.strings.rbegin(); s != items.strings.rend(); ++s) {
    uint16_t address = code.Here();
    // Low byte first: text placed at 0x0234 stores 0x34, then 0x02.
    body[s->Offset] = static_cast<uint8_t>(address);
    body[s->Offset + 1] = static_cast<uint8_t>(address >> 8);
    code.EmitZString(s->Text);
  }
  routine->OwnedCode = std::move(body);
  // Address holds the body's size here, not a place in the code. CodeBytes points into OwnedCode,
  // so it is set after the move, and resizing the vector later could leave it dangling.
  routine->Address = static_cast<uint16_t>(routine->OwnedCode.size());
  routine->CodeBytes = routine->OwnedCode.data();
  routine->BodyRefs = std::move(items.addressRefs);
  UpdateHeldSize(*routine);
  FlushStrings(ctx);
}

}  // namespace

// inline ( items ) inside a subroutine; inline name [[n]] ( items ) outside
void HandleInline(Context& ctx) {
  if (ctx.stmt.CurrentSub) {
    InlineItems(ctx, *ctx.Code, false).Read();
    return;
  }
  DefineInlineRoutine(ctx);
}

}  // namespace q7
