/*
 * Feeds ParseLibrary images built byte by byte or with LibraryImage and compares the records and
 * problems it returns. The parser starts at the chain head, the word at offset 5, and follows
 * links back to earlier records, yet records and problems are expected in file order. What was
 * read before a chain breaks is kept, and only errors, not warnings, make a file invalid. Offsets
 * are worked out from the record layout: a link word, marker, priority and parameter bytes, the
 * name with its 0 byte, then code.
 */
#include "libraries/inspection/library_file.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <ostream>

#include "q7lib/library_image.h"

namespace q7lib {

// Stands outside the unnamed namespace so that googletest, which looks the printer up through the
// argument's type, can find it.
void PrintTo(const Problem& p, std::ostream* os) {
  *os << (p.severity == Problem::Severity::Error ? "error" : "warning") << " at " << p.offset << ": " << p.message;
}

// The byte fields are widened to unsigned because a stream would print them as characters.
void PrintTo(const NameRecord& r, std::ostream* os) {
  *os << "\"" << r.name << "\" at " << r.offset << " link " << r.link << " marker " << unsigned{r.marker}
      << " priority " << unsigned{r.priority} << " params " << unsigned{r.paramBytes} << " code " << r.codeOffset << "+"
      << r.codeSize;
}

namespace {

using test::Hex;
using test::LibraryImage;
constexpr auto kError = Problem::Severity::Error;
constexpr auto kWarning = Problem::Severity::Warning;

std::vector<std::string> NamesOf(const LibraryFile& file) {
  std::vector<std::string> names;
  for (const NameRecord& r : file.records) names.push_back(r.name);
  return names;
}

// Two routines a and b: the head points at b, b links to a, a links to 0;
// b's code runs to the end of the file, a's up to b's record.
TEST(ParseLibrary, TwoRoutinesAreListedInFileOrderWithTheirCodeRanges) {
  // The header and name of a take 5 + 2 bytes from 07h, so its code is the one byte at 0Eh, before
  // b at 0Fh. In the same way b's code starts at 16h and takes the 6 bytes left in the file.
  const std::vector<uint8_t> bytes =
      Hex("6C 69 62 37 71 0F 00"                         // magic, chain head 000Fh
          "  00 00 1B 01 00 61 00  90"                   // 0007h: a, priority 1, no parameters; nop
          "  07 00 1B 03 02 62 00  89 46 00 58 03 C0");  // 000Fh: b, priority 3, 2 bytes
  const LibraryFile file = ParseLibrary(bytes);
  EXPECT_TRUE(file.problems.empty());
  EXPECT_TRUE(file.Valid());
  EXPECT_EQ(file.chainHead, 0x0F);
  // offset, link, marker, priority, parameter bytes, name, code offset and size
  EXPECT_EQ(file.records,
            (std::vector<NameRecord>{{0x07, 0x00, 0x1B, 1, 0, "a", 0x0E, 1}, {0x0F, 0x07, 0x1B, 3, 2, "b", 0x16, 6}}));
}

struct ImageCase {
  const char* name;
  std::vector<uint8_t> image;
  std::vector<std::string> names;  // the routines read, in file order
  // Compared as a whole list, so order, severity, offset and wording all count.
  std::vector<Problem> problems;
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ParseImage : public testing::TestWithParam<ImageCase> {};

TEST_P(ParseImage, ReadsTheRoutinesAndReportsEachProblem) {
  const ImageCase& c = GetParam();
  const LibraryFile file = ParseLibrary(c.image);
  EXPECT_EQ(NamesOf(file), c.names);
  EXPECT_EQ(file.problems, c.problems);
  // Validity is derived from the expected severities, which spares each case a field of its own: a
  // case with warnings only must still be valid.
  bool anyError = false;
  for (const Problem& p : c.problems) anyError = anyError || p.severity == kError;
  EXPECT_EQ(file.Valid(), !anyError);
}

// With one-letter names each record takes 9 bytes, so records start at 7, 16 and 25, and three
// routines make a file of 34 bytes.
LibraryImage Routines(std::initializer_list<const char*> names) {
  LibraryImage image;
  for (const char* name : names) image.Routine(name, 1, 0, {0x90, 0x90});
  return image;
}

// Records of Routines(): 7 + 5 + name + 0 + 2 bytes of code each.
constexpr uint16_t kSecondRecord = 7 + 5 + 2 + 2;  // after a one-letter first name

// Images whose chain can be walked to its end, though some earn a warning. In the case of the
// repeated name the third record starts at 2 * 16 - 7 = 25, and the warning sits there because the
// earlier record in the file is the one that hides it.
std::vector<ImageCase> WellFormed() {
  LibraryImage storage;
  storage.Data({0x00, 0x00});  // a variable declared before the first routine
  storage.Routine("get", 1, 0, {0xA1, 0x07, 0x01});
  storage.Data({0x34, 0x12});  // storage after it is part of its code range
  storage.Routine("put", 1, 2, {0x89, 0x46, 0x00, 0x58});

  // The smallest record there is: 5 header bytes and the name's 0 byte, with the file ending right
  // behind it.
  LibraryImage empty;
  empty.Routine("", 1, 0, {});
  return {
      {"no routine", Hex("6C 69 62 37 71 00 00"), {}, {}},
      {"code after a library with no routine is not looked at", Hex("6C 69 62 37 71 00 00 FF FF"), {}, {}},
      {"storage around the records", storage.Bytes(), {"get", "put"}, {}},
      {"a routine with an empty name and no code", empty.Bytes(), {""}, {}},
      {"a record that is not marked 1Bh is read all the same",
       Routines({"a", "b"}).PokeByte(kSecondRecord + 2, 0x1C).Bytes(),
       {"a", "b"},
       {{kWarning, kSecondRecord + 2, "record marker is 1Ch, not 1Bh"}}},
      {"a second record of one name is hidden by the first",
       Routines({"x", "y", "x"}).Bytes(),
       {"x", "y", "x"},
       {{kWarning, 2 * kSecondRecord - 7, "name \"x\" is hidden by the record at 0007h"}}},
  };
}

// Each image breaks one rule, and the names show how far the walk got. A broken link loses the
// records before it, since they can be reached no other way. A name without its 0 byte loses only
// its own record: the link was readable, so in the case of a, bb and c the walk still arrives at
// a.
std::vector<ImageCase> Malformed() {
  // This is 25, or 0019h. A link there from the second record would send the walk round in a
  // circle; accepting only links to earlier records makes every walk end.
  const uint16_t last = 2 * kSecondRecord - 7;  // the third record of Routines({"a", "b", "c"})
  // Problems point at the bytes at fault: 5 for the chain head, the record's start for its link or
  // a cut header, and 5 bytes further for a name. In the case of bb the name starts at 21 and its
  // 0 byte at 23 is overwritten, so the search runs up to the next record at 26, or 001Ah. The
  // last image has 7 header bytes and FEF9h of data, FF00h in all, one byte over the limit, and is
  // reported at the first byte too many.
  return {
      {"empty file", {}, {}, {{kError, 0, "file of 0 bytes is too short to hold the magic \"lib7q\""}}},
      {"cut inside the magic",
       Hex("6C 69 62 37"),
       {},
       {{kError, 0, "file of 4 bytes is too short to hold the magic \"lib7q\""}}},
      {"wrong magic", Hex("4C 49 42 37 71 00 00"), {}, {{kError, 0, "bad magic \"LIB7q\", expected \"lib7q\""}}},
      {"unprintable magic",
       Hex("00 6C 69 62 37 00 00"),
       {},
       {{kError, 0, "bad magic \"\\x00lib7\", expected \"lib7q\""}}},
      {"cut inside the chain head",
       Hex("6C 69 62 37 71 00"),
       {},
       {{kError, 5, "file of 6 bytes ends inside the chain head"}}},
      {"chain head outside the file",
       Routines({"a"}).PokeWord(5, 0x0100).Bytes(),
       {},
       {{kError, 5, "chain head points at 0100h, outside the file of 16 bytes"}}},
      {"chain head just past the end",
       Routines({"a"}).PokeWord(5, 16).Bytes(),
       {},
       {{kError, 5, "chain head points at 0010h, outside the file of 16 bytes"}}},
      {"chain head inside the header",
       Routines({"a"}).PokeWord(5, 3).Bytes(),
       {},
       {{kError, 5, "chain head points at 0003h, inside the header; records start at 0007h"}}},
      {"a record that links to itself",
       Routines({"a", "b"}).PokeWord(kSecondRecord, kSecondRecord).Bytes(),
       {"b"},
       {{kError, kSecondRecord, "link points at 0010h, not at an earlier record"}}},
      {"a record that links forward",
       Routines({"a", "b", "c"}).PokeWord(kSecondRecord, last).Bytes(),
       {"b", "c"},
       {{kError, kSecondRecord, "link points at 0019h, not at an earlier record"}}},
      {"a link outside the file",
       Routines({"a", "b"}).PokeWord(kSecondRecord, 0x7000).Bytes(),
       {"b"},
       {{kError, kSecondRecord, "link points at 7000h, outside the file of 25 bytes"}}},
      {"a link into the header",
       Routines({"a", "b"}).PokeWord(kSecondRecord, 6).Bytes(),
       {"b"},
       {{kError, kSecondRecord, "link points at 0006h, inside the header; records start at 0007h"}}},
      {"a record header cut by the end of the file",
       Routines({"a"}).PokeWord(5, 13).Bytes(),
       {},
       {{kError, 13, "record header needs 5 bytes, only 3 before the end of the file"}}},
      {"a record header that runs into the next record",
       Routines({"a", "b"}).PokeWord(kSecondRecord, kSecondRecord - 3).Bytes(),
       {"b"},
       {{kError, kSecondRecord - 3, "record header needs 5 bytes, only 3 before the next record at 0010h"}}},
      {"a name that runs to the end of the file",
       Routines({"a"}).Truncate(13).Bytes(),
       {},
       {{kError, 12, "name has no 0 byte before the end of the file"}}},
      {"a name that runs into the next record, whose chain goes on",
       Routines({"a", "bb", "c"}).PokeByte(kSecondRecord + 5 + 2, 0x41).Bytes(),
       {"a", "c"},
       {{kError, kSecondRecord + 5, "name has no 0 byte before the next record at 001Ah"}}},
      {"a file longer than an image can be",
       LibraryImage().Data(std::vector<uint8_t>(0xFEFF - 7 + 1)).Bytes(),
       {},
       {{kError, 0xFEFF, "file of 65280 bytes is longer than the 65279 bytes a library image can hold"}}},
  };
}

// The two lists are separate suites, so a failing case tells at once which kind of image it came
// from.
INSTANTIATE_TEST_SUITE_P(WellFormed, ParseImage, testing::ValuesIn(WellFormed()), q7::test::CaseName());
INSTANTIATE_TEST_SUITE_P(Malformed, ParseImage, testing::ValuesIn(Malformed()), q7::test::CaseName());

TEST(ParseLibrary, ProblemsComeInFileOrderWhateverTheWalkMetFirst) {
  // The walk starts at the last record; its marker problem lies behind the
  // first record's.
  LibraryImage image = Routines({"a", "b"});
  // The markers are at 9 and 18. The walk meets the one at 18 first, so the expected order holds
  // only if problems are put in order of offset.
  image.PokeByte(7 + 2, 0x00).PokeByte(kSecondRecord + 2, 0x00);
  const LibraryFile file = ParseLibrary(image.Bytes());
  ASSERT_EQ(file.problems.size(), 2u);
  EXPECT_EQ(file.problems[0].offset, 7u + 2);
  EXPECT_EQ(file.problems[1].offset, kSecondRecord + 2u);
  EXPECT_TRUE(file.Valid());
  EXPECT_EQ(file.WarningCount(), 2u);
}

}  // namespace
}  // namespace q7lib
