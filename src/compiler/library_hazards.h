#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/source_mark.h"
#include "libraries/library_check.h"

namespace q7 {
struct Context;
struct LibraryImage;
}  // namespace q7

namespace q7::compiler {

// Looks into each library file the compile loads with the given check.
// Once the program is linked, warns at the statement that used the library
// of the findings in routines the program took in, and of those in no routine.
class LibraryHazardWatch {
 public:
  explicit LibraryHazardWatch(const LibraryCheck& check) : check_(check) {}
  // Call right after the library was loaded (it is ctx's newest).
  void Loaded(Context& ctx, const std::string& path, const std::vector<uint8_t>& bytes);
  void WarnOfLinkedHazards(Context& ctx) const;

 private:
  struct Checked {
    const LibraryImage* image;
    std::string shownPath;
    std::optional<SourceMark> usedAt;
    std::vector<LibraryFinding> findings;
  };
  const LibraryCheck& check_;
  std::vector<Checked> libraries_;
};

}  // namespace q7::compiler
