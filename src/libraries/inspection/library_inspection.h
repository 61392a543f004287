#pragma once
#include "libraries/library_check.h"

namespace q7lib {

// The library inspector's check of a library file, as the compile's check
// at each USE: a call out of a routine's range, an absolute address, code
// that runs on past its end, records that can never be used.
class LibraryInspection final : public q7::LibraryCheck {
 public:
  std::vector<q7::LibraryFinding> Check(std::span<const uint8_t> fileBytes) const override;
};

}  // namespace q7lib
