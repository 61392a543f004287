/*
 * Turns the record of what a compile read into a list of inputs, and checks an output path against
 * that list before an image is written. WriteTarget makes the check itself, so its caller only has
 * to pass the list that InputsOf gives.
 */
#include "driver/target_file.h"

#include "diagnostics/report.h"
#include "platform/files.h"

namespace q7 {

std::vector<InputFile> InputsOf(const compiler::Result& result) {
  std::vector<InputFile> inputs;
  for (const std::string& source : result.SourcesRead) inputs.push_back({"source", source});
  for (const std::string& library : result.LibrariesRead) inputs.push_back({"library", library});
  if (result.ConfigRead) inputs.push_back({"configuration", *result.ConfigRead});
  return inputs;
}

void RefuseOverwritingInputs(const std::string& output, const std::vector<InputFile>& inputs,
                             platform::DirectoryListings* listings) {
  for (const InputFile& input : inputs) {
    if (platform::IsSameExistingFile(output, input.path, listings))
      FatalWithoutPosition(std::string("cannot overwrite ") + input.kind + " " + output);
  }
}

void WriteTarget(std::span<const uint8_t> image, const std::string& target,
                 const std::vector<InputFile>& inputs, platform::DirectoryListings* listings) {
  // Has to come before the write: after the rename an input would already be replaced.
  RefuseOverwritingInputs(target, inputs, listings);
  if (!platform::WriteFileAtomically(target, image, listings)) FatalWithoutPosition("cannot write target " + target);
}

}  // namespace q7
