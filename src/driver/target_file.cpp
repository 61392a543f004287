#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "platform/files.h"

namespace q7 {

void WriteTarget(Context& ctx, const std::string& target, const std::string& source) {
  if (platform::IsSameExistingFile(target, source, &ctx.Listings))
    FatalAt(nullptr, "cannot overwrite source " + target);
  if (!ctx.Code->WriteToFile(target)) {
    DiscardTarget(target, source);
    FatalAt(nullptr, "cannot write target " + target);
  }
}

void DiscardTarget(const std::string& target, const std::string& source) {
  if (platform::IsSameExistingFile(target, source)) return;
  platform::RemoveRegularFile(target);
}

}  // namespace q7
