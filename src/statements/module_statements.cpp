#include <bitset>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "driver/file_search.h"
#include "libraries/library_loader.h"
#include "scanner/scanner.h"
#include "statements/compile_source.h"
#include "statements/keyword_handlers.h"
#include "statements/library_routines.h"
#include "statements/token_routines.h"

namespace q7 {

// end
void HandleEnd(Context& ctx) { ctx.stmt.EndReached = true; }

// module name
void HandleModule(Context& ctx) {
  NextToken(ctx);
  ExpectIdentifier(ctx);
  ctx.stmt.TargetKind = kTargetModule;
}

// library name: a used library source keeps the kind of the file using it
void HandleLibrary(Context& ctx) {
  NextToken(ctx);
  ExpectIdentifier(ctx);
  if (ctx.stmt.UseDepth == 0) ctx.stmt.TargetKind = kTargetLibrary;
}

// use name {, name} ;
void HandleUse(Context& ctx) {
  NextToken(ctx);
  do {
    ExpectIdentifier(ctx);
    std::string name = ctx.token.Text;
    if (ctx.Symbols->Lookup(name)) Fatal(ctx, "identifier allready defined");
    std::string path = SearchFile(name + ".Q7", ctx.ModulePath);
    if (!path.empty()) {
      // The used file sets its own target kind and visibility; the file
      // that uses it keeps what it is, and the marks of the buckets it
      // touched, which a used library clears, so its own forward calls are
      // still patched at its end.
      uint8_t targetKind = ctx.stmt.TargetKind;
      uint8_t visibility = ctx.stmt.DefaultVisibility;
      const std::bitset<256> touched = ctx.Symbols->TouchedBuckets;
      SkipToRangeEnd(ctx);  // its code is no part of an open library routine
      ++ctx.stmt.UseDepth;
      CompileSourceFile(ctx, path);
      --ctx.stmt.UseDepth;
      ctx.stmt.TargetKind = targetKind;
      ctx.stmt.DefaultVisibility = visibility;
      ctx.Symbols->TouchedBuckets |= touched;
    } else {
      LoadLibrary(ctx, name);
    }
  } while (AcceptChar(ctx, ','));
  ExpectChar(ctx, ';');
  // The used file's end also ends this one, so nothing may follow but end.
  if (ctx.stmt.EndReached) {
    NextToken(ctx);
    ExpectKeyword(ctx, kwEnd);
  }
}

}  // namespace q7
