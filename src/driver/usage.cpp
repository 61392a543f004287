/*
 * Prints a fixed banner and usage text to the caller's stream.
 */
#include "driver/usage.h"

#include <ostream>

namespace q7 {

void ShowUsage(std::ostream& out) {
  out << " Q7 Compiler by Mervalo (v.5.2.2.b)\n"
      << " USAGE: run <source[.q7]> [target[.com|.lib]] \n"
      << "\n";
}

}  // namespace q7
