/*
 * Loads .com fixtures, runs them in-process against a string console, and gathers the result and
 * both output streams into an Outcome. RunFixture chains FixtureOptions and Execute; a test that
 * needs other settings changes the options between those two calls.
 */
#include "fixture_run.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "string_console.h"

namespace dosrun::test {
namespace fs = std::filesystem;

std::vector<uint8_t> FixtureImage(const std::string& name) {
  std::ifstream in(fs::path(DOSRUN_FIXTURE_DIR) / (name + ".com"), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunOptions FixtureOptions(const std::string& name) {
  RunOptions options;
  options.image = FixtureImage(name);
  return options;
}

Outcome Execute(const RunOptions& options, const std::string& input, bool inputIsTerminal) {
  StringConsole console(input, inputIsTerminal);
  RunResult result = RunProgram(options, console);
  return Outcome{result, console.out, console.err};
}

Outcome RunFixture(const std::string& name, const std::string& input) {
  return Execute(FixtureOptions(name), input);
}

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string; afterwards it
  // holds the real path.
  std::string pattern = (fs::temp_directory_path() / "dosrun-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error_code, a failed removal is not thrown out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as empty text.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace dosrun::test
