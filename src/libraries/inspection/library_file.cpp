/*
 * Reads a library image into its list of records and a list of the problems found on the way. The
 * magic and the header are checked first, and a failure there returns at once, since the chain
 * head cannot be relied on. The chain is then followed from the last record to the first, each
 * record's start serving as the limit for the one before it. Damage is reported as a problem, not
 * thrown, and the records read before a break in the chain are kept.
 */
#include "libraries/inspection/library_file.h"

#include <algorithm>
#include <map>

#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

using Severity = Problem::Severity;

// Low byte first: 34 12 gives 0x1234. The caller makes sure that both bytes are there.
uint16_t WordAt(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::string Decimal(std::size_t value) { return std::to_string(value); }

// Walks the chain from its head backwards. Each step must land on a record
// that lies inside the file, after the header and before the record that
// pointed at it, so that the walk always ends and never reads past a limit.
class ChainWalk {
 public:
  ChainWalk(std::span<const uint8_t> bytes, LibraryFile& file) : bytes_(bytes), file_(file) {}

  // A link of 0 ends the chain, and a chain head of 0 means a library without records. The offsets
  // fall with each step, so a link cannot lead round in a circle.
  void Run() {
    std::size_t record = file_.chainHead;
    std::size_t pointerAt = kChainHeadOffset;
    std::size_t end = bytes_.size();  // the next record in the file, or the file's end
    bool fromHead = true;
    std::vector<NameRecord> walked;
    while (record != 0) {
      if (!Reachable(record, pointerAt, end, fromHead)) break;
      // Must come before the fields are read: a record may start inside the file and still have
      // its header cut off by the limit.
      if (record + kRecordHeaderSize > end) {
        Error(record, "record header needs " + Decimal(kRecordHeaderSize) + " bytes, only " + Decimal(end - record) +
                          " before " + Limit(end));
        break;
      }
      NameRecord entry;
      entry.offset = static_cast<uint16_t>(record);
      entry.link = WordAt(bytes_, record + kRecordLinkOffset);
      entry.marker = bytes_[record + kRecordMarkerOffset];
      entry.priority = bytes_[record + kRecordPriorityOffset];
      entry.paramBytes = bytes_[record + kRecordParamBytesOffset];
      // A wrong marker is just a warning; the record is still read and listed.
      if (entry.marker != kRecordMarker) {
        Warning(record + kRecordMarkerOffset, "record marker is " + HexByte(entry.marker) + ", not " + HexByte(kRecordMarker));
      }
      const std::size_t nameStart = record + kRecordHeaderSize;
      const auto nameEnd = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(nameStart),
                                     bytes_.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
      // The search stops at the record's own limit, so a name without its 0 byte cannot run on
      // into the next record. Such a record is left out of the list, but its link has been read
      // and the walk goes on.
      if (nameEnd == bytes_.begin() + static_cast<std::ptrdiff_t>(end)) {
        Error(nameStart, "name has no 0 byte before " + Limit(end));
      } else {
        entry.name.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(nameStart), nameEnd);
        const auto code = static_cast<std::size_t>(nameEnd - bytes_.begin()) + 1;
        entry.codeOffset = code;
        // The code takes up all the bytes from behind the name's 0 byte to the limit. With the
        // name at 30, its 0 byte at 33 and the limit at 50, the code starts at 34 and is 16 bytes
        // long. The size is 0 when the 0 byte is the last one before the limit.
        entry.codeSize = end - code;
        walked.push_back(entry);
      }
      // The record just read becomes both the place to blame for a bad link and the limit for the
      // record before it.
      pointerAt = record;
      end = record;
      fromHead = false;
      record = entry.link;
    }
    // The walk went backwards, so reversing it gives file order, which WarnOfHiddenNames depends
    // on.
    file_.records.assign(walked.rbegin(), walked.rend());
    WarnOfHiddenNames();
  }

 private:
  // Checks that a chain pointer names a place where a record can be.
  bool Reachable(std::size_t record, std::size_t pointerAt, std::size_t end, bool fromHead) {
    const std::string what = (fromHead ? "chain head points at " : "link points at ") + HexWord(record);
    if (record >= bytes_.size()) {
      Error(pointerAt, what + ", outside the file of " + Decimal(bytes_.size()) + " bytes");
      return false;
    }
    // A record that links to itself is caught here too, as end is then its own offset. The chain
    // head has no record after it, so the check above is enough for it.
    if (!fromHead && record >= end) {
      Error(pointerAt, what + ", not at an earlier record");
      return false;
    }
    if (record < kHeaderSize) {
      Error(pointerAt, what + ", inside the header; records start at " + HexWord(kHeaderSize));
      return false;
    }
    return true;
  }

  // The compiler defines the records from the last to the first, so of two
  // records with one name the first in the file is the one a program gets.
  void WarnOfHiddenNames() {
    std::map<std::string, uint16_t> firstOffset;
    for (const NameRecord& entry : file_.records) {
      // emplace leaves an existing entry alone, so with one name at 0x40, 0x80 and 0xC0 the last
      // two are both reported as hidden by 0x40.
      auto [seen, added] = firstOffset.emplace(entry.name, entry.offset);
      if (!added) {
        Warning(entry.offset,
                "name \"" + DisplayName(entry.name) + "\" is hidden by the record at " + HexWord(seen->second));
      }
    }
  }

  std::string Limit(std::size_t end) const {
    return end == bytes_.size() ? "the end of the file" : "the next record at " + HexWord(end);
  }

  void Error(std::size_t offset, std::string message) {
    file_.problems.push_back({Severity::Error, offset, std::move(message)});
  }
  void Warning(std::size_t offset, std::string message) {
    file_.problems.push_back({Severity::Warning, offset, std::move(message)});
  }

  std::span<const uint8_t> bytes_;
  LibraryFile& file_;
};

// Needs at least kMagicSize bytes; ParseLibrary checks the length before it calls this.
std::string MagicText(std::span<const uint8_t> bytes) {
  return DisplayName(std::string(bytes.begin(), bytes.begin() + kMagicSize));
}

}  // namespace

// Warnings do not make a library invalid.
bool LibraryFile::Valid() const { return ErrorCount() == 0; }

std::size_t LibraryFile::ErrorCount() const {
  return static_cast<std::size_t>(
      std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.severity == Severity::Error; }));
}

std::size_t LibraryFile::WarningCount() const { return problems.size() - ErrorCount(); }

LibraryFile ParseLibrary(std::span<const uint8_t> bytes) { return ParseLibrary(bytes, bytes.size()); }

// The size of the file is passed apart from its bytes and serves for the check against
// kLargestFile; the walk takes its limits from the bytes themselves.
LibraryFile ParseLibrary(std::span<const uint8_t> bytes, std::size_t fileSize) {
  LibraryFile file;
  file.fileSize = fileSize;
  if (bytes.size() < kMagicSize) {
    file.problems.push_back(
        {Severity::Error, 0,
         "file of " + Decimal(bytes.size()) + " bytes is too short to hold the magic \"" + kMagic + "\""});
    return file;
  }
  if (!std::equal(bytes.begin(), bytes.begin() + kMagicSize, kMagic)) {
    file.problems.push_back(
        {Severity::Error, 0, "bad magic \"" + MagicText(bytes) + "\", expected \"" + kMagic + "\""});
    return file;
  }
  if (bytes.size() < kHeaderSize) {
    file.problems.push_back(
        {Severity::Error, kChainHeadOffset, "file of " + Decimal(bytes.size()) + " bytes ends inside the chain head"});
    return file;
  }
  file.hasHeader = true;
  file.chainHead = WordAt(bytes, kChainHeadOffset);
  // An overlong file is an error, but its chain is still walked, so its records are listed as
  // well.
  if (fileSize > kLargestFile) {
    file.problems.push_back({Severity::Error, kLargestFile,
                             "file of " + Decimal(fileSize) + " bytes is longer than the " + Decimal(kLargestFile) +
                                 " bytes a library image can hold"});
  }
  ChainWalk(bytes, file).Run();
  // The walk reports from the back of the file to the front, with the hidden names last. Sorting
  // puts the problems in file order, and a stable sort keeps those at one offset in the order they
  // were found.
  std::stable_sort(file.problems.begin(), file.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
  return file;
}

}  // namespace q7lib
