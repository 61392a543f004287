#include "diagnostics/report.h"
#include "scanner/reader.h"
#include "parser/context.h"
#include "platform/file_search.h"
#include "libraries/library_loader.h"
#include "scanner/keywords.h"
#include "scanner/scanner.h"
#include "parser/compile_source.h"
#include "parser/statements/keyword_handlers.h"
#include "parser/statements/library_routines.h"
#include "parser/statements/token_routines.h"

namespace q7 {
namespace {

// A used source compiled in place. The using file keeps across it, also
// when it fails: its target kind and visibility, and the marks of the
// buckets it touched, which a used library clears, so its own forward calls
// are still patched at its end.
class KindAndVisibilityKept {
 public:
  explicit KindAndVisibilityKept(Context& ctx)
      : ctx_(ctx), kind_(ctx.stmt.Target), visibility_(ctx.stmt.DefaultVisibility),
        touched_(ctx.Symbols->TouchedBuckets) {
    ++ctx_.stmt.UseDepth;
  }
  ~KindAndVisibilityKept() {
    --ctx_.stmt.UseDepth;
    ctx_.stmt.Target = kind_;
    ctx_.stmt.DefaultVisibility = visibility_;
    ctx_.Symbols->TouchedBuckets |= touched_;
  }
  KindAndVisibilityKept(const KindAndVisibilityKept&) = delete;
  KindAndVisibilityKept& operator=(const KindAndVisibilityKept&) = delete;

 private:
  Context& ctx_;
  TargetKind kind_;
  SymbolVisibility visibility_;
  SymbolTable::BucketMarks touched_;
};

}  // namespace

// end
void HandleEnd(Context& ctx) {
  // The classic compiler ends the file here, and the subroutine's code runs
  // on into whatever follows it.
  if (ctx.stmt.CurrentSub && ctx.Report.Options.RefuseTraps)
    FatalWithNotes(ctx.Report,
                   ActiveKeyword(ctx.Scan, kwEnd) + " inside subroutine " + ctx.stmt.CurrentSub->Ident.str() +
                       ", which has no " + ActiveKeyword(ctx.Scan, kwRet),
                   std::nullopt, OpenConstructNotes(ctx, true));
  ctx.stmt.EndReached = true;
}

// module name
void HandleModule(Context& ctx) {
  NextToken(ctx.Scan);
  ExpectIdentifier(ctx);
  ctx.stmt.Target = TargetKind::Module;
}

// library name: a used library source keeps the kind of the file using it
void HandleLibrary(Context& ctx) {
  NextToken(ctx.Scan);
  ExpectIdentifier(ctx);
  if (ctx.stmt.UseDepth == 0) ctx.stmt.Target = TargetKind::Library;
}

// use name {, name} ;
void HandleUse(Context& ctx) {
  NextToken(ctx.Scan);
  std::string usedSource;
  do {
    ExpectIdentifier(ctx);
    std::string name = ctx.Scan.token.Text.str();
    // The used source's end ended this file: the classic compiler reads
    // the rest of the list no more.
    if (ctx.stmt.EndReached && ctx.Report.Options.RefuseTraps)
      Fatal(ctx.Report, "USE of " + name + " after the used source " + usedSource + ", which ends this file");
    if (LookupGlobal(ctx, name)) Fatal(ctx.Report, "identifier allready defined");
    std::string path = platform::SearchFile(name + ".Q7", ctx.ModulePath, *ctx.Files);
    if (!path.empty()) {
      // The used file sets its own target kind and visibility.
      SkipToRangeEnd(ctx);  // its code is no part of an open library routine
      KindAndVisibilityKept kept(ctx);
      CompileSourceFile(ctx, path);
      usedSource = path;
    } else {
      LoadLibrary(ctx.Libraries, *ctx.Symbols, ctx.LibraryPath, name);
    }
  } while (AcceptChar(ctx, ','));
  ExpectChar(ctx, ';');
  // The used file's end also ends this one, so nothing may follow but end.
  // The message names the source: a user who has NAME.Q7 beside NAME.LIB
  // did not expect the source to be compiled at all.
  if (ctx.stmt.EndReached) {
    NextToken(ctx.Scan);
    if (ctx.Scan.token.KeywordIndex != kwEnd)
      Fatal(ctx.Report, ActiveKeyword(ctx.Scan, kwEnd) + " expected: the used source " + usedSource + " ends this file");
    UngetToken(ctx.Scan);
  }
}

}  // namespace q7
