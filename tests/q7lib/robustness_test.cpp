// Damaged images of every kind: the reader must stay inside the file, end
// its walk, and hand the report writers only ranges that exist.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"
#include "q7lib/library_image.h"
#include "q7lib/report.h"

namespace q7lib {
namespace {

// What every parse must give, whatever the bytes.
void ExpectConsistent(const std::vector<uint8_t>& bytes, const Disassembler& disassembler) {
  const LibraryFile file = ParseLibrary(bytes);
  EXPECT_EQ(file.fileSize, bytes.size());
  std::size_t previousEnd = kHeaderSize;
  for (const NameRecord& r : file.records) {
    EXPECT_GE(r.offset, previousEnd) << "records overlap or leave file order";
    EXPECT_EQ(r.codeOffset, r.offset + kRecordHeaderSize + r.name.size() + 1);
    EXPECT_LE(r.codeOffset + r.codeSize, bytes.size());
    previousEnd = r.codeOffset + r.codeSize;
  }
  if (!file.records.empty() && file.records.back().offset == file.chainHead) {
    EXPECT_EQ(previousEnd, bytes.size()) << "the last record's code runs to the end of the file";
  }
  if (file.Valid() && file.hasHeader && file.chainHead != 0) {
    ASSERT_FALSE(file.records.empty());
    EXPECT_EQ(file.records.back().offset, file.chainHead);
    EXPECT_EQ(file.records.front().link, 0);
  }
  for (const Problem& p : file.problems) EXPECT_FALSE(p.message.empty());

  std::ostringstream out;
  WriteListing(out, "x.LIB", file);
  WriteProblems(out, "x.LIB", file.problems);
  WriteCheckSummary(out, "x.LIB", file);
  for (const NameRecord& r : file.records) WriteDisassembly(out, r, bytes, disassembler, true);
}

std::vector<uint8_t> Sample() {
  test::LibraryImage image;
  image.Data({0x00, 0x00});
  image.Routine("first", 2, 4, {0x8B, 0x46, 0x02, 0x03, 0x46, 0x00, 0xEB, 0xFE});
  image.Routine("second", 1, 0, {0xB8});  // cut inside an instruction
  image.Routine("third", 7, 2, {0x89, 0x46, 0x00, 0x58, 0x0F});
  return image.Bytes();
}

TEST(DamagedImages, EveryTruncationIsReadSafely) {
  const Disassembler disassembler;
  const std::vector<uint8_t> whole = Sample();
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    ExpectConsistent(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)),
                     disassembler);
  }
}

TEST(DamagedImages, EveryByteChangedToTellingValuesIsReadSafely) {
  const Disassembler disassembler;
  const std::vector<uint8_t> whole = Sample();
  // Values that turn links and the head into loops, pointers into the
  // header, past the end or at names, and that remove or add name ends.
  for (uint8_t value : {0x00, 0x01, 0x05, 0x07, 0x09, 0x12, 0x1B, 0x20, 0x2A, 0x7F, 0xFF}) {
    for (std::size_t at = 0; at < whole.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value));
      std::vector<uint8_t> bytes = whole;
      bytes[at] = value;
      ExpectConsistent(bytes, disassembler);
    }
  }
}

TEST(DamagedImages, RandomImagesAreReadSafely) {
  const Disassembler disassembler;
  std::mt19937 random(7);  // fixed seed: the same images on every run
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = {'l', 'i', 'b', '7', 'q'};
    const std::size_t size = random() % 48;
    // Small bytes make links that land inside the image most of the time.
    while (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(random() % 3 == 0 ? random() : random() % 40));
    if (size < bytes.size()) bytes.resize(size);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectConsistent(bytes, disassembler);
  }
}

}  // namespace
}  // namespace q7lib
