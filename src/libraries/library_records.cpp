/*
 * Lists a library's routines without defining symbols, walking the record chain from the last
 * record back and then reversing the result. Offsets count from the start of the file, magic
 * included.
 */
#include "libraries/library_records.h"

#include <algorithm>

#include "libraries/library_layout.h"

namespace q7 {

std::vector<LibraryRecord> ReadLibraryRecords(std::span<const uint8_t> file) {
  namespace layout = library_layout;
  std::vector<LibraryRecord> records;
  if (file.size() < layout::kHeaderSize) return records;
  auto word = [&file](std::size_t at) { return static_cast<std::size_t>(file[at] | (file[at + 1] << 8)); };
  // The chain runs from the last record to the first; each lies before the
  // one read last, so the walk ends.
  std::size_t record = word(layout::kChainHeadOffset);
  std::size_t end = file.size();
  while (record != 0 && record >= layout::kHeaderSize && record + layout::kRecordHeaderSize <= end) {
    std::size_t nameEnd = record + layout::kRecordHeaderSize;
    while (nameEnd < end && file[nameEnd] != 0) ++nameEnd;
    // A name with no closing 0 before end stops the walk, and the records already read are still
    // returned.
    if (nameEnd >= end) break;
    LibraryRecord entry;
    entry.Name.assign(file.begin() + static_cast<std::ptrdiff_t>(record + layout::kRecordHeaderSize),
                      file.begin() + static_cast<std::ptrdiff_t>(nameEnd));
    entry.Priority = file[record + layout::kRecordPriorityOffset];
    entry.ParamBytes = file[record + layout::kRecordParamBytesOffset];
    entry.CodeOffset = nameEnd + 1;
    entry.CodeSize = end - entry.CodeOffset;
    records.push_back(std::move(entry));
    // This record's start bounds the code of the one before it, so it is saved before the link
    // replaces it: with records at 7 and 20, the first one's code ends at 20.
    end = record;
    record = word(record + layout::kRecordLinkOffset);
  }
  std::reverse(records.begin(), records.end());
  return records;
}

}  // namespace q7
