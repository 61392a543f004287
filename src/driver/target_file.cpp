#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "platform/files.h"

namespace q7 {

void WriteTarget(std::span<const uint8_t> image, const std::string& target,
                 const std::vector<std::string>& sources, platform::DirectoryListings* listings) {
  for (const std::string& source : sources) {
    if (platform::IsSameExistingFile(target, source, listings))
      FatalWithoutPosition("cannot overwrite source " + target);
  }
  if (!platform::WriteFileAtomically(target, image, listings)) FatalWithoutPosition("cannot write target " + target);
}

}  // namespace q7
