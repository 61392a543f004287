#pragma once
// Library files made by hand, for tests of the loader and of programs that
// use libraries.
#include <cstdint>
#include <string>
#include <vector>

namespace q7::test {

// One name record and the code that follows it.
struct LibraryRecord {
  std::string name;
  uint8_t priority = 1;
  uint8_t paramBytes = 0;
  std::string code;  // raw bytes
};

// The bytes of a .LIB file: the magic, the chain head, then each record in
// order, linked to the one before it (the first to 0).
std::string LibraryFile(const std::vector<LibraryRecord>& records);

// "lib7q", then the raw bytes given (the chain head and what follows).
std::string WithMagic(const std::string& rest);

// The 16-bit word as two bytes, low byte first.
std::string Word(uint16_t value);

}  // namespace q7::test
