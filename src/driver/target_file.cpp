#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "platform/files.h"

namespace q7 {

void WriteTarget(Context& ctx, const std::string& target, const std::string& source) {
  if (platform::IsSameExistingFile(target, source)) FatalAt(nullptr, "cannot overwrite source " + target);
  if (!ctx.Code->WriteToFile(target)) FatalAt(nullptr, "cannot write target " + target);
}

}  // namespace q7
