#include "libraries/library_file.h"

namespace q7::test {

std::string Word(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string WithMagic(const std::string& rest) { return "lib7q" + rest; }

std::string LibraryFile(const std::vector<LibraryRecord>& records) {
  std::string body;
  uint16_t link = 0;
  for (const LibraryRecord& r : records) {
    const auto offset = static_cast<uint16_t>(7 + body.size());
    body += Word(link) + '\x1B' + static_cast<char>(r.priority) + static_cast<char>(r.paramBytes);
    body += r.name + '\0' + r.code;
    link = offset;
  }
  return WithMagic(Word(link) + body);
}

}  // namespace q7::test
