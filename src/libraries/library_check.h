#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace q7 {

// What a look into a library file found: a fault of a routine (Routine
// names it) or of no routine (Routine empty), at a file offset.
struct LibraryFinding {
  std::string Routine;
  std::size_t Offset = 0;
  std::string Message;
};

// Looks into a library file as it is loaded, for what would make its
// routines misbehave once linked. The compile warns of the findings in the
// routines a program takes in.
class LibraryCheck {
 public:
  virtual ~LibraryCheck() = default;
  virtual std::vector<LibraryFinding> Check(std::span<const uint8_t> fileBytes) const = 0;
};

}  // namespace q7
