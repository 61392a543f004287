#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "platform/files.h"

namespace q7 {

void WriteTarget(const std::vector<uint8_t>& image, const std::string& target, const std::string& source,
                 platform::DirectoryListings* listings) {
  if (platform::IsSameExistingFile(target, source, listings))
    FatalWithoutPosition("cannot overwrite source " + target);
  if (!platform::WriteFileAtomically(target, image, listings)) {
    DiscardTarget(target, source);
    FatalWithoutPosition("cannot write target " + target);
  }
}

void DiscardTarget(const std::string& target, const std::string& source) {
  if (platform::IsSameExistingFile(target, source)) return;
  platform::RemoveRegularFile(target);
}

}  // namespace q7
