/*
 * Stored bytes are tagged, by address, with the file and token offset being read at that moment.
 * Table then walks the image, turns the token offsets into line numbers through SourceLines and
 * merges neighbouring bytes of the same token into one entry. The files are read for their line
 * starts only at that point, so noting a byte needs no line counting.
 */
#include "compiler/line_recorder.h"

#include <algorithm>

#include "parser/context.h"
#include "platform/file_provider.h"

namespace q7::compiler {

SourceLines::SourceLines(const std::vector<uint8_t>& bytes) {
  std::string line;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != platform::kEndOfText; ++i) {
    const uint8_t b = bytes[i];
    if (b == '\n') {
      Add(line, start);
      start = i + 1;
    } else if (b != '\r') {
      line.push_back(static_cast<char>(b));
    }
  }
  // A last line without a line feed counts only if it holds text, so "a\n" is one line, not two.
  if (!line.empty()) Add(line, start);
}

void SourceLines::Add(std::string& line, std::size_t start) {
  text_.push_back(std::move(line));
  line.clear();
  starts_.push_back(start);
}

// Counts the line starts at or before the offset: with starts 0 and 3, offset 2 gives 1 and offset
// 3 gives 2. An empty file has no starts and gives 0, which Table raises to 1.
uint32_t SourceLines::LineOf(std::size_t offset) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<uint32_t>(after - starts_.begin());
}

LineRecorder::LineRecorder(Context& ctx) : ctx_(ctx) { ctx_.Code->SetStoreObserver(this); }

void LineRecorder::ByteStored(uint16_t address) {
  const SourceFile* source = ctx_.Sources.Top();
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
  const std::size_t offset = source->UngetPending ? source->PreviousTokenStart : source->TokenStart;
  // A byte stored again at the same address takes the later token.
  owners_[address] = Owner{lastFile_, static_cast<uint32_t>(offset)};
}

LineTable LineRecorder::Table(std::span<const uint8_t> image, uint16_t base) const {
  LineTable table;
  table.Files = files_;
  std::vector<SourceLines> sources;
  for (const std::string& file : files_)
    sources.emplace_back(platform::ReadWholeFile(*ctx_.Files, file).value_or(std::vector<uint8_t>{}));
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::size_t address = base + i;
    if (address >= owners_.size() || owners_[address].file == 0) continue;
    const Owner& owner = owners_[address];
    const uint32_t line = std::max<uint32_t>(1, sources[owner.file - 1].LineOf(owner.offset));
    const uint16_t file = static_cast<uint16_t>(owner.file - 1);
    if (!table.Entries.empty()) {
      LineEntry& last = table.Entries.back();
      // One source line may give several entries, since a new token starts a new run.
      if (last.Offset + last.Size == i && last.File == file && last.TokenOffset == owner.offset) {
        ++last.Size;
        continue;
      }
    }
    table.Entries.push_back(LineEntry{static_cast<uint32_t>(i), 1, file, line, owner.offset});
  }
  return table;
}

}  // namespace q7::compiler
