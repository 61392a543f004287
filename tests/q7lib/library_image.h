#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace q7lib::test {

// Builds a .LIB image as the compiler lays one out: the header, then each
// routine's name record followed by its code, the chain head pointing at
// the last record. Poke and Truncate then damage it on purpose.
class LibraryImage {
 public:
  LibraryImage();

  // A routine; returns the file offset of its record.
  uint16_t Routine(const std::string& name, uint8_t priority, uint8_t paramBytes, const std::vector<uint8_t>& code);
  // Bytes that belong to no record header, such as variable storage.
  LibraryImage& Data(const std::vector<uint8_t>& bytes);

  LibraryImage& PokeByte(std::size_t at, uint8_t value);
  LibraryImage& PokeWord(std::size_t at, uint16_t value);
  LibraryImage& Truncate(std::size_t size);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// "6C 69 62" -> bytes.
std::vector<uint8_t> Hex(const std::string& spaced);

}  // namespace q7lib::test
