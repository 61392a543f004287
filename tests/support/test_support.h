#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/report.h"

namespace q7::test {

// A fresh scratch folder, removed at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// The message of the CompileError that the action throws, or "(no error)".
inline std::string CompileErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CompileError& e) {
    return e.Message();
  }
  return "(no error)";
}

// Every file and folder below the folder, relative to it, "/" between parts.
std::set<std::string> FilesIn(const std::filesystem::path& folder);
// The whole content of a file ("" when it cannot be read).
std::string ReadWhole(const std::filesystem::path& file);

// "50 A1 00 03" -> bytes.
std::vector<uint8_t> Hex(const std::string& spaced);
// bytes -> "50 A1 00 03".
std::string HexOf(const std::vector<uint8_t>& bytes);

}  // namespace q7::test
