#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace q7lib::test {

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  std::vector<uint8_t> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, -1 when the program did not exit normally
};

// Runs a program in the folder, standard input from /dev/null.
ToolRun RunTool(const std::filesystem::path& folder, const std::string& program, const std::vector<std::string>& args);

}  // namespace q7lib::test
