#include <memory>

#include "diagnostics/report.h"
#include "scanner/reader.h"
#include "parser/context.h"
#include "symbols/forward_refs.h"
#include "parser/expressions/string_pool.h"
#include "scanner/scanner.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/library_routines.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

// A string item's word until its address is known.
constexpr uint16_t kStringPlaceholder = 0x9090;

// A string item of a stored body: the word at Offset receives its address.
struct BodyString {
  uint16_t Offset;
  std::string Text;
};

class InlineItems {
 public:
  InlineItems(Context& ctx, CodeBuffer& target, bool topLevel) : ctx_(ctx), target_(target), topLevel_(topLevel) {}

  // ( item {, item} )
  void Read() {
    ExpectChar(ctx_, '(');
    do {
      NextToken(ctx_.Scan);
      EmitItem(ctx_.Scan.token);
      NextToken(ctx_.Scan);
    } while (ctx_.Scan.token.Text == ",");
    UngetToken(ctx_.Scan);
    ExpectChar(ctx_, ')');
  }

  std::vector<BodyString> strings;
  std::vector<BodyAddressRef> addressRefs;

 private:
  void EmitItem(const Token& token) {
    switch (token.Class) {
      case tkNumber:
        target_.EmitByte(static_cast<uint8_t>(token.Number));
        break;
      case tkString:
        EmitString(token.Text.str());
        break;
      case tkIdent:
        EmitName(token.Text.str());
        break;
      default:
        break;  // keywords and delimiters between commas emit nothing
    }
  }

  void EmitString(const std::string& text) {
    if (!topLevel_ && InLibraryRoutine(ctx_)) RefuseInLibraryRoutine(ctx_, "takes the address of a string in INLINE");
    const uint16_t at = target_.Here();
    target_.EmitWord(kStringPlaceholder);
    if (topLevel_) strings.push_back(BodyString{at, text});
    else AddStringFixup(ctx_, target_.Here(), text);
  }

  void EmitName(const std::string& name) {
    if (const Symbol* param = ctx_.Locals->Find(name)) {
      NoteUse(ctx_, *param);
      // Parameters exist only inside a subroutine, where the target is Code.
      if (FitsSignedByte(param->FrameOffset)) ctx_.Code->EmitByte(static_cast<uint8_t>(param->FrameOffset));
      else ctx_.Code->EmitWord(param->FrameOffset);
      return;
    }
    Symbol* global = LookupGlobal(ctx_, name);
    if (!global) Fatal(ctx_.Report, "undefined identifier " + name);
    NoteUse(ctx_, *global);
    if (!topLevel_ && InLibraryRoutine(ctx_)) RefuseInLibraryRoutine(ctx_, "takes the address of " + name);
    if (global->Kind == SymbolKind::Sub && global->AwaitsAddress()) {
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
  NextToken(ctx.Scan);
  const std::string name = ctx.Scan.token.Text.str();
  const std::optional<SourceMark> nameMark = ctx.Observer ? ctx.Sources.Mark() : std::nullopt;
  Symbol* routine = LookupGlobal(ctx, name);
  if (!routine) {
    routine = ctx.Symbols->Define(name, SymbolKind::Sub, 1, ctx.stmt.DefaultVisibility);
  } else {
    if (routine->Priority != 0) Fatal(ctx.Report, "subroutine allready defined");
    routine->Kind = SymbolKind::Sub;
  }
  uint8_t priority = static_cast<uint8_t>(ReadSizeSuffix(ctx));
  routine->Priority = priority == 0 ? 1 : priority;
  routine->HasCode = true;
  if (ctx.Observer) ctx.Observer->Defined(*routine, nameMark);

  auto scratch = ctx.Code->InlineScratch();
  InlineItems items(ctx, *scratch, true);
  items.Read();

  // String items get the address of their text, placed in the code here.
  CodeBuffer& code = *ctx.Code;
  for (auto s = items.strings.rbegin(); s != items.strings.rend(); ++s) {
    scratch->PatchWord(s->Offset, code.Here());
    code.EmitZString(s->Text);
  }
  routine->OwnedCode = scratch->Image();
  scratch.reset();
  routine->CodeSize = static_cast<uint16_t>(routine->OwnedCode.size());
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
