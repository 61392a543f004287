#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "platform/files.h"

namespace q7 {

void RefuseOverwritingInputs(const std::string& output, const std::vector<InputFile>& inputs,
                             platform::DirectoryListings* listings) {
  for (const InputFile& input : inputs) {
    if (platform::IsSameExistingFile(output, input.path, listings))
      FatalWithoutPosition(std::string("cannot overwrite ") + input.kind + " " + output);
  }
}

void WriteTarget(std::span<const uint8_t> image, const std::string& target,
                 const std::vector<InputFile>& inputs, platform::DirectoryListings* listings) {
  RefuseOverwritingInputs(target, inputs, listings);
  if (!platform::WriteFileAtomically(target, image, listings)) FatalWithoutPosition("cannot write target " + target);
}

}  // namespace q7
