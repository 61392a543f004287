#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"

namespace q7 {
struct Context;
struct LibraryImage;
}  // namespace q7

namespace q7c {

// Looks into each library file the compile loads with the library
// inspector's check: a call out of a routine's range, an absolute address,
// code that runs on past its end, records that can never be used. Once the
// program is linked, warns at the statement that used the library of the
// findings in routines the program took in, and of those in no routine.
class LibraryHazardWatch {
 public:
  // Call right after the library was loaded (it is ctx's newest).
  void Loaded(q7::Context& ctx, const std::string& path, const std::vector<uint8_t>& bytes);
  void WarnOfLinkedHazards(q7::Context& ctx) const;

 private:
  struct Finding {
    std::string routine;  // "" for one that lies in no routine
    std::string message;
  };
  struct Checked {
    const q7::LibraryImage* image;
    std::string shownPath;
    std::optional<q7::SourceMark> usedAt;
    std::vector<Finding> findings;
  };
  std::vector<Checked> libraries_;
};

}  // namespace q7c
