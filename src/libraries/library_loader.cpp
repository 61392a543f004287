#include "libraries/library_loader.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "driver/file_search.h"

namespace q7 {

// Loading the routines of a .LIB file is still to come; a library that is
// not found is reported as it will be then.
void LoadLibrary(Context& ctx, const std::string& name) {
  std::string path = SearchFile(name + ".LIB", ctx.LibraryPath);
  if (path.empty()) Fatal(ctx, "cann't load library (" + name + ")");
  Fatal(ctx, "unknown library format");
}

}  // namespace q7
