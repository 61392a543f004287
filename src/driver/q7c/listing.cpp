#include "driver/q7c/listing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "parser/context.h"
#include "platform/files.h"

namespace q7c {
namespace {

constexpr std::size_t kBytesPerRow = 8;

// The lines of a source file and the file offset where each one starts.
struct SourceLines {
  std::vector<std::string> text;
  std::vector<std::size_t> starts;

  SourceLines(const std::string& file, q7::platform::DirectoryListings& listings) {
    auto bytes = q7::platform::ReadFileBytes(file, &listings);
    if (!bytes) return;
    std::string line;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes->size() && (*bytes)[i] != q7::platform::kEndOfText; ++i) {
      const uint8_t b = (*bytes)[i];
      if (b == '\n') {
        Add(line, start);
        start = i + 1;
      } else if (b != '\r') {
        line.push_back(static_cast<char>(b));
      }
    }
    if (!line.empty()) Add(line, start);
  }
  void Add(std::string& line, std::size_t start) {
    text.push_back(std::move(line));
    line.clear();
    starts.push_back(start);
  }
  // 1-based; the line past the last for an offset behind every line start.
  uint32_t LineOf(std::size_t offset) const {
    auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<uint32_t>(after - starts.begin());
  }
};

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
    row += "     ";
  }
  row += hex;
  row.append(kBytesPerRow * 2 + 2 - hex.size(), ' ');
  row += source;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row + "\n";
}

}  // namespace

ListingRecorder::ListingRecorder(q7::Context& ctx) : ctx_(ctx) {
  ctx_.Code->SetStoreObserver(this);
}

void ListingRecorder::ByteStored(uint16_t address) {
  const q7::SourceFile* source = ctx_.Sources.Top();
  if (!source) return;
  // Bytes come in runs from one file; a program of many files finds the
  // others by name.
  if (lastFile_ == 0 || files_[lastFile_ - 1] != source->Name) {
    auto [known, added] = fileNumbers_.try_emplace(source->Name, static_cast<uint16_t>(files_.size() + 1));
    if (added) files_.push_back(source->Name);
    lastFile_ = known->second;
  }
  if (owners_.size() <= address) owners_.resize(static_cast<std::size_t>(address) + 1);
  // A token given back is read again by what follows; the bytes stored
  // meanwhile finish the construct before it.
  const std::size_t offset = source->UngetPending ? source->previousTokenStart : source->tokenStart;
  owners_[address] = Owner{lastFile_, static_cast<uint32_t>(offset)};
}

std::string ListingRecorder::Text(const std::vector<uint8_t>& image, uint16_t base) const {
  // The files are found again through the compile's listings: a folder of
  // many sources is not listed once for each of them.
  std::vector<SourceLines> sources;
  for (const std::string& file : files_) sources.emplace_back(file, ctx_.Listings);
  // Per file and line: runs of consecutive addresses.
  std::vector<std::map<uint32_t, std::vector<std::pair<uint16_t, std::string>>>> runs(files_.size());
  for (std::size_t i = 0; i < image.size(); ++i) {
    std::size_t address = base + i;
    if (address >= owners_.size() || owners_[address].file == 0) continue;
    const Owner& owner = owners_[address];
    const uint32_t line = std::max<uint32_t>(1, sources[owner.file - 1].LineOf(owner.offset));
    auto& lineRuns = runs[owner.file - 1][line];
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", image[i]);
    bool continues = !lineRuns.empty() && lineRuns.back().first + lineRuns.back().second.size() / 2 == address &&
                     lineRuns.back().second.size() < kBytesPerRow * 2;
    if (continues) lineRuns.back().second += hex;
    else lineRuns.emplace_back(static_cast<uint16_t>(address), hex);
  }
  std::string text;
  for (std::size_t f = 0; f < files_.size(); ++f) {
    if (files_.size() > 1) text += (f == 0 ? "" : "\n") + std::string("; ") +
                                    q7::platform::ResolveDosPath(files_[f], &ctx_.Listings).value_or(files_[f]) + "\n";
    std::vector<std::string> lines = sources[f].text;
    // Bytes of the end of the file may belong to a line past the last one.
    if (!runs[f].empty()) lines.resize(std::max<std::size_t>(lines.size(), runs[f].rbegin()->first));
    for (std::size_t n = 1; n <= lines.size(); ++n) {
      auto found = runs[f].find(static_cast<uint32_t>(n));
      if (found == runs[f].end()) {
        text += Row(static_cast<uint32_t>(n), std::nullopt, "", lines[n - 1]);
        continue;
      }
      bool first = true;
      for (const auto& [address, hex] : found->second) {
        text += Row(first ? static_cast<uint32_t>(n) : 0, address, hex, first ? lines[n - 1] : "");
        first = false;
      }
    }
  }
  return text;
}

}  // namespace q7c
