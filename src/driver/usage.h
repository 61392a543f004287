#pragma once
#include <iosfwd>

namespace q7 {

// The three lines printed when the command line names no source.
void ShowUsage(std::ostream& out);

}  // namespace q7
