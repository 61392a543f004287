#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagnostics/source_mark.h"
#include "platform/file_provider.h"

namespace q7 {

// Finds the line, column and text of marks in source files. Each file is
// read through once for where its lines start; a report then reads only its
// own line, so many reports on a long source do not read it again each.
class MarkResolver {
 public:
  // The files are read through the provider (it must outlive the resolver).
  explicit MarkResolver(platform::FileProvider& files) : files_(&files) {}

  // Nothing when the file cannot be read or is shorter than the mark; the
  // line's text only when asked for.
  std::optional<SourceSpot> Resolve(const SourceMark& mark, bool withText = true);

 private:
  struct LineStarts {
    std::size_t size = 0;             // the bytes read
    std::vector<std::size_t> starts;  // the offset of every line, the first at 0
  };
  const LineStarts* LinesOf(const std::string& file);

  platform::FileProvider* files_;
  std::unordered_map<std::string, std::optional<LineStarts>> lines_;  // nothing: unreadable
};

}  // namespace q7
