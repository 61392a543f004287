/*
 * Prints the sources with the bytes each line produced. The line table's entries are first
 * gathered into runs of hex text by file and line, then each source is walked line by line and its
 * runs are printed as rows. Files, sources and runs share one index, the file's place in the line
 * table.
 */
#include "driver/q7c/listing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "compiler/line_recorder.h"

namespace q7c {
namespace {

constexpr std::size_t kBytesPerRow = 8;

// "   LINE ADDR BYTES...           source"; a row without a line number
// carries more bytes of the line above.
std::string Row(uint32_t line, std::optional<uint16_t> address, const std::string& hex, const std::string& source) {
  std::string number = line != 0 ? std::to_string(line) : "";
  std::string row = std::string(number.size() < 6 ? 6 - number.size() : 0, ' ') + number + " ";
  if (address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) row += kDigits[(*address >> shift) & 0xF];
    row += ' ';
  } else {
    // Five blanks stand for the four digits and the space of an address, so the source text stays
    // in its column.
    row += "     ";
  }
  row += hex;
  // The hex must not exceed 16 characters, or the unsigned count could wrap; Listing ends its runs
  // at eight bytes to keep to this.
  row.append(kBytesPerRow * 2 + 2 - hex.size(), ' ');
  row += source;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row + "\n";
}

}  // namespace

// A source that can't be read counts as empty; its lines that have bytes still appear, with no
// text beside them.
std::string Listing(const q7::compiler::Result& result, q7::platform::FileProvider& files) {
  const q7::compiler::LineTable& lines = result.Lines;
  std::vector<q7::compiler::SourceLines> sources;
  for (const std::string& file : lines.Files)
    sources.emplace_back(q7::platform::ReadWholeFile(files, file).value_or(std::vector<uint8_t>{}));
  // Per file and line: runs of consecutive addresses.
  std::vector<std::map<uint32_t, std::vector<std::pair<uint16_t, std::string>>>> runs(lines.Files.size());
  for (const q7::compiler::LineEntry& entry : lines.Entries) {
    auto& lineRuns = runs[entry.File][entry.Line];
    for (uint32_t i = entry.Offset; i < entry.Offset + entry.Size; ++i) {
      const std::size_t address = result.LoadAddress + i;
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", result.Image[i]);
      // Two hex digits make a byte, so a run at 0100 holding "B80500" is continued by address
      // 0103. A gap in the addresses or a full row of eight bytes starts a new run.
      bool continues = !lineRuns.empty() && lineRuns.back().first + lineRuns.back().second.size() / 2 == address &&
                       lineRuns.back().second.size() < kBytesPerRow * 2;
      if (continues) lineRuns.back().second += hex;
      else lineRuns.emplace_back(static_cast<uint16_t>(address), hex);
    }
  }
  std::string text;
  for (std::size_t f = 0; f < lines.Files.size(); ++f) {
    if (lines.Files.size() > 1)
      text += (f == 0 ? "" : "\n") + std::string("; ") + files.Resolve(lines.Files[f]).value_or(lines.Files[f]) + "\n";
    std::vector<std::string> shown = sources[f].Text();
    // Bytes of the end of the file may belong to a line past the last one.
    if (!runs[f].empty()) shown.resize(std::max<std::size_t>(shown.size(), runs[f].rbegin()->first));
    for (std::size_t n = 1; n <= shown.size(); ++n) {
      auto found = runs[f].find(static_cast<uint32_t>(n));
      if (found == runs[f].end()) {
        text += Row(static_cast<uint32_t>(n), std::nullopt, "", shown[n - 1]);
        continue;
      }
      bool first = true;
      // Runs print in the order their entries were stored. Only the first shows the line's number
      // and text; the others pass 0, which Row leaves blank.
      for (const auto& [address, hex] : found->second) {
        text += Row(first ? static_cast<uint32_t>(n) : 0, address, hex, first ? shown[n - 1] : "");
        first = false;
      }
    }
  }
  return text;
}

}  // namespace q7c
