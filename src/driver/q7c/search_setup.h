#pragma once
#include <string>
#include <vector>

namespace q7c {

// The source's target beside it: "dir/fizz.q7" gives "dir/fizz." to which
// the kind's extension is added.
std::string TargetStemBeside(const std::string& source);

// The search list the compiler reads: the given folders first, then the
// configuration's list, then the installed ones (those that exist).
std::string SearchList(const std::vector<std::string>& first, const std::string& configured,
                       const std::vector<std::string>& installed);

// Where an installed toolchain keeps its library: lib/q7 beside the bin/
// folder of this executable, and lib/ for a build tree.
std::vector<std::string> InstalledLibraryDirs();

}  // namespace q7c
