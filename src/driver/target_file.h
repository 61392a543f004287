#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "platform/directory_listings.h"

namespace q7 {

// A file the compile read: a source, a library or the configuration.
struct InputFile {
  const char* kind;  // "source", "library", "configuration"
  std::string path;
};

// Every file the compile behind the result read.
std::vector<InputFile> InputsOf(const compiler::Result& result);

// Stops with "cannot overwrite KIND OUTPUT" when the output names one of
// the files the compile read, so that no output replaces an input.
void RefuseOverwritingInputs(const std::string& output, const std::vector<InputFile>& inputs,
                             platform::DirectoryListings* listings = nullptr);

// Writes the code image to the target, atomically: the target changes only
// by the final rename of the complete image. Stops with an error when the
// target cannot be written, leaving an earlier file of that name as it was;
// refuses to replace any of the files the compile read.
// Given the compile's listings, its folders are not listed again.
void WriteTarget(std::span<const uint8_t> image, const std::string& target,
                 const std::vector<InputFile>& inputs, platform::DirectoryListings* listings = nullptr);

}  // namespace q7
