/*
 * Gives tests a temporary folder, whole-file access and conversion between bytes and hex text.
 * ScratchDir creates its folder on construction, Write puts files below it, and the destructor
 * removes the tree.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>


namespace q7::test {

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X characters in place, so the template must be a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "q7test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

ScratchDir::~ScratchDir() {
  // With an error_code a failed removal is not thrown; an exception leaving a destructor would end
  // the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const std::string& content) const {
  std::filesystem::path p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream is closed at the end of this statement, so the content is written out
  // before the path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    names.insert(e.path().lexically_relative(folder).generic_string());
  return names;
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Hex(const std::string& spaced) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : spaced) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  // Pairs form after the separators are gone, and an odd last digit is dropped: "50 A" gives only
  // 50h.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string text;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i) text += ' ';
    text += buf;
  }
  return text;
}

}  // namespace q7::test
