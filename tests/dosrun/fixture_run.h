#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "dosrun/run_program.h"

namespace dosrun::test {

// The image of a test program assembled from fixtures/NAME.asm.
std::vector<uint8_t> FixtureImage(const std::string& name);

// Run options for the fixture, with the current folder as drive C:.
RunOptions FixtureOptions(const std::string& name);

struct Outcome {
  RunResult result;
  std::string out;
  std::string err;
};

// Runs a program in-process on a string console.
Outcome Execute(const RunOptions& options, const std::string& input = "",
            bool inputIsTerminal = false);
Outcome RunFixture(const std::string& name, const std::string& input = "");

// A fresh empty folder, removed at destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace dosrun::test
