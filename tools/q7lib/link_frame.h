#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/options.h"

namespace q7lib {

// A library routine carries no entry or exit code of its own: a program that
// calls it gets a copy wrapped in the frame of a dynamic subroutine. These are
// the bytes placed before and after the copy, as the compiler places them.
struct LinkFrame {
  std::vector<uint8_t> entry;  // pop word [bp-2]; sub bp, n
  std::vector<uint8_t> exit;   // add bp, n (or sub bp, -n); jmp word [bp-2]
};

// The frame for a routine whose parameters take paramBytes bytes; n is
// paramBytes + 2, the parameters and the saved return address.
LinkFrame FrameFor(uint8_t paramBytes);

// The largest code that a call copies in place, without the frame, unless
// the program sets another limit with {$S n}: the compiler's own default.
using q7::kDefaultInlineLimit;

// One line on how a call in a program takes in a routine with this frame
// and code size.
std::string HowLinked(const LinkFrame& frame, std::size_t codeSize, uint8_t paramBytes);

}  // namespace q7lib
