/*
 * Compiles a source text in a scratch folder and returns the image, warnings and error as plain
 * values. CompileText writes the files, enters the folder, runs CompileProgram on a new
 * TestContext and catches only CompileError, so other exceptions reach the test. The current
 * folder belongs to the whole process, so calls must not overlap in threads.
 */
#include "support/compile_source.h"

#include <unistd.h>

#include <filesystem>

#include "parser/compile_source.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

// Runs in a folder and returns to the previous one, also on exceptions.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace

std::vector<uint8_t> CompileResult::At(uint16_t from, std::size_t count) const {
  // An address below 100h wraps to a huge offset and gives an empty result. On a 5-byte image,
  // 103h with count 4 gives offset 3 and 2 bytes.
  std::size_t offset = from - 0x100;
  if (offset >= image.size()) return {};
  std::size_t end = std::min(image.size(), offset + count);
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(offset),
                              image.begin() + static_cast<std::ptrdiff_t>(end));
}

CompileResult CompileText(const std::string& source, const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles) {
  ScratchDir dir;
  dir.Write(name, source);
  for (const auto& [file, text] : extraFiles) dir.Write(file, text);
  TestContext t;
  CompileResult result;
  {
    WorkingDirectory here(dir.path());
    try {
      CompiledImage compiled = CompileProgram(*t, name);
      result.image.assign(compiled.Bytes.begin(), compiled.Bytes.end());
      result.targetKind = compiled.Kind;
    } catch (const CompileError& e) {
      result.error = e;
    }
  }
  // Taken after the catch, so a failed compile keeps its warnings too.
  result.warnings = t.out.str();
  return result;
}

}  // namespace q7::test
