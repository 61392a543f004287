#pragma once
#include <cstdint>

namespace q7 {

// The largest routine that a call copies in place unless {$S n} says otherwise.
inline constexpr uint16_t kDefaultInlineLimit = 10;

// Compiler options, named after their directive letters ($R, $A, ... $V).
struct Options {
  uint16_t R = 1024;  // return-stack size of the .COM start-up
  uint16_t A = 2048;  // accepted and stored, read by nothing
  uint16_t S = kDefaultInlineLimit;  // largest inline body copied in place
  bool Option3 = true;  // $3: 80386 near conditional jumps
  bool C = false;  // fold identifiers to upper case
  bool D = false;  // name records for module subroutines
  bool I = false;  // accepted and stored, read by nothing
  bool J = false;  // start-up jumps to main instead of calling it
  bool O = true;   // push/pop peephole
  bool U = true;   // upper-case keyword table
  bool V = true;   // dynamic frames
};

inline void SetDefaults(Options& options) { options = Options{}; }

}  // namespace q7
