/*
 * Grows one byte vector from a 7-byte header, where each added routine becomes the new chain head
 * and links back to the one before it.
 */
#include "q7lib/library_image.h"

#include <sstream>

namespace q7lib::test {

LibraryImage::LibraryImage() : bytes_{'l', 'i', 'b', '7', 'q', 0, 0} {}

uint16_t LibraryImage::Routine(const std::string& name, uint8_t priority, uint8_t paramBytes,
                               const std::vector<uint8_t>& code) {
  const auto record = static_cast<uint16_t>(bytes_.size());
  // The old head has to be read before PokeWord replaces it. It is 0 for the first routine, which
  // marks the end of the chain.
  const uint16_t link = static_cast<uint16_t>(bytes_[5] | (bytes_[6] << 8));
  bytes_.insert(bytes_.end(),
                {static_cast<uint8_t>(link), static_cast<uint8_t>(link >> 8), 0x1B, priority, paramBytes});
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  bytes_.push_back(0);
  bytes_.insert(bytes_.end(), code.begin(), code.end());
  PokeWord(5, record);
  return record;
}

LibraryImage& LibraryImage::Data(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

LibraryImage& LibraryImage::PokeByte(std::size_t at, uint8_t value) {
  // at() throws std::out_of_range, so a poke can change bytes but cannot lengthen the image.
  bytes_.at(at) = value;
  return *this;
}

LibraryImage& LibraryImage::PokeWord(std::size_t at, uint16_t value) {
  bytes_.at(at) = static_cast<uint8_t>(value);
  bytes_.at(at + 1) = static_cast<uint8_t>(value >> 8);
  return *this;
}

LibraryImage& LibraryImage::Truncate(std::size_t size) {
  bytes_.resize(size);
  return *this;
}

std::vector<uint8_t> Hex(const std::string& spaced) {
  std::istringstream in(spaced);
  std::vector<uint8_t> bytes;
  // An unsigned is read because extracting into a uint8_t would take a single character. Reading
  // stops at the first piece that is not hex.
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

}  // namespace q7lib::test
