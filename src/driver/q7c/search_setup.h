#pragma once
#include <string>
#include <vector>

namespace q7c {

// The source's target beside it: "dir/fizz.q7" gives "dir/fizz." to which
// the kind's extension is added.
std::string TargetStemBeside(const std::string& source);

// Where an installed toolchain keeps its library: lib/q7 beside the bin/
// folder of this executable, and lib/ for a build tree.
std::vector<std::string> InstalledLibraryDirs();

}  // namespace q7c
