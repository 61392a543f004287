/*
 * Compiles small programs with a listing and a map asked for, then checks both reports against the
 * bytes q7c wrote. Q7cReportFiles compiles kProgram afresh for each of its tests and keeps the
 * result in image_; the parsers turn report lines into rows that the tests look up by line number
 * or by kind and name. Addresses in both reports start at 0100h for the file's first byte, so
 * subtracting 0x100 turns one into an offset.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "q7c/q7c_run.h"

namespace q7::test {
namespace {

const std::string kProgram =
    "MODULE p\nUSE std;\nVAR n <4660>;\n\nSUB helper\n  putn(n + 1);\nRET\n\nSUB main\n  helper;\n  putn n;\nRET\nEND\n";

struct ListingRow {
  unsigned line;  // 0 on a row that goes on with the line above
  unsigned address;
  std::string hex;
  std::string source;
};

std::vector<ListingRow> ParseListing(const std::string& text) {
  // File headings and lines without code have no address and bytes, so they do not match and are
  // skipped. A row such as "  3 010B 3412  VAR n <4660>;" splits into 3, 10Bh, 3412 and the
  // source; with no line number the first group is empty and becomes 0.
  static const std::regex row(R"(^ *(\d*) ([0-9A-F]{4}) ([0-9A-F]+) *(.*)$)");
  std::vector<ListingRow> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    rows.push_back({m[1].str().empty() ? 0u : static_cast<unsigned>(std::stoul(m[1])),
                    static_cast<unsigned>(std::stoul(m[2], nullptr, 16)), m[3], m[4]});
  }
  return rows;
}

struct MapLine {
  unsigned address;
  unsigned size;
  std::string kind;
  std::string name;
  std::string library;
};

std::vector<MapLine> ParseMap(const std::string& text) {
  std::vector<MapLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    MapLine m;
    std::string address, size;
    // A line of four fields leaves library empty. No line is skipped here, so a blank one in the
    // map would make stoul throw and fail the test.
    fields >> address >> size >> m.kind >> m.name >> m.library;
    EXPECT_EQ(address.size(), 4u) << line;
    m.address = static_cast<unsigned>(std::stoul(address, nullptr, 16));
    m.size = static_cast<unsigned>(std::stoul(size, nullptr, 16));
    lines.push_back(m);
  }
  return lines;
}

class Q7cReportFiles : public testing::Test {
 protected:
  void SetUp() override {
    // One compile writes all three files, so they can be compared with each other. The asserts are
    // fatal, and GoogleTest then skips the test body.
    ProcessResult compile = folder_.Q7c({"-l", "p.lst", "--map", "p.map", "p.q7"});
    ASSERT_EQ(compile.status, 0) << compile.err;
    image_ = folder_.Read("p.com");
    ASSERT_EQ(folder_.Dosrun("p.com").out, "46614660");
  }
  FrontEndFolder folder_{{{"p.q7", kProgram}}};
  std::string image_;
};

// Every byte of the program shows once, at its address, beside the line
// that produced it.
TEST_F(Q7cReportFiles, ListingHoldsEachByteOnceBesideItsLine) {
  std::vector<ListingRow> rows = ParseListing(folder_.Read("p.lst"));
  std::string listed(image_.size(), '\0');
  std::vector<bool> seen(image_.size(), false);
  for (const ListingRow& row : rows) {
    for (std::size_t i = 0; i < row.hex.size() / 2; ++i) {
      // For a row at 0103h holding 3412, i = 1 gives offset 4 and the byte 12h. An address below
      // 0100h wraps round to a huge unsigned value, which the bounds check stops before seen is
      // indexed.
      std::size_t offset = row.address - 0x100 + i;
      ASSERT_LT(offset, image_.size());
      EXPECT_FALSE(seen[offset]) << "twice: " << offset;
      seen[offset] = true;
      listed[offset] = static_cast<char>(std::stoul(row.hex.substr(2 * i, 2), nullptr, 16));
    }
  }
  EXPECT_EQ(listed, image_);
  auto var = std::find_if(rows.begin(), rows.end(), [](const ListingRow& r) { return r.line == 3; });
  ASSERT_NE(var, rows.end());
  // 4660 is 1234h, stored low byte first.
  EXPECT_EQ(var->hex, "3412");
  EXPECT_EQ(var->source, "VAR n <4660>;");
  // Lines without code keep their number and text.
  EXPECT_NE(folder_.Read("p.lst").find("     2                        USE std;\n"), std::string::npos);
  // A subroutine's entry code stands beside its SUB line, where the map
  // says the subroutine starts, not beside the statement after it.
  auto sub = std::find_if(rows.begin(), rows.end(), [](const ListingRow& r) { return r.line == 5; });
  ASSERT_NE(sub, rows.end());
  EXPECT_EQ(sub->source, "SUB helper");
  std::vector<MapLine> map = ParseMap(folder_.Read("p.map"));
  auto helper = std::find_if(map.begin(), map.end(), [](const MapLine& m) { return m.name == "helper"; });
  ASSERT_NE(helper, map.end());
  EXPECT_EQ(sub->address, helper->address);
}

// Each used module's part of the listing is headed by the file as the
// host names it, once, in the order the files' first bytes were stored.
TEST(Q7cListingOfModules, HeadsEachPartWithTheHostName) {
  // p uses greet and greet uses shout, so greet's byte 90 is stored before shout's 91. The source
  // says USE Shout, yet the heading has to show shout.q7, as the file is named on disk.
  FrontEndFolder folder(std::map<std::string, std::string>{
      {"mods/greet.q7", "MODULE greet\nSUB hi\n  INLINE (0x90)\nRET\nUSE Shout;\nEND\n"},
      {"mods/shout.q7", "MODULE shout\nSUB yell\n  INLINE (0x91)\n  hi;\nRET\nEND\n"},
      {"p.q7", "MODULE p\nSUB main\n  hi;\nRET\nUSE greet;\nEND\n"}});
  ProcessResult compile = folder.Q7c({"-I", "mods", "-l", "p.lst", "p.q7"});
  ASSERT_EQ(compile.status, 0) << compile.err;
  const std::string listing = folder.Read("p.lst");
  const std::size_t greet = listing.find("\n; mods/greet.q7\n"), shout = listing.find("\n; mods/shout.q7\n");
  ASSERT_NE(greet, std::string::npos) << listing;
  ASSERT_NE(shout, std::string::npos) << listing;
  EXPECT_LT(greet, shout) << listing;
  EXPECT_EQ(listing.find("\n; mods/greet.q7\n", greet + 1), std::string::npos) << listing;
  // rfind from position 0 can match only at the very start, so the main source's heading must open
  // the listing.
  EXPECT_EQ(listing.rfind("; p.q7\n", 0), 0u) << listing;
  // Each file's bytes stand beside its own lines.
  EXPECT_NE(listing.find(" 90                  INLINE (0x90)\n", greet), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 91                  INLINE (0x91)\n", shout), std::string::npos) << listing;
}

TEST_F(Q7cReportFiles, MapGivesEachSymbolItsPlace) {
  std::vector<MapLine> map = ParseMap(folder_.Read("p.map"));
  auto find = [&](const std::string& kind, const std::string& name) {
    auto it = std::find_if(map.begin(), map.end(),
                           [&](const MapLine& m) { return m.kind == kind && m.name == name; });
    return it == map.end() ? nullptr : &*it;
  };
  const MapLine* n = find("var", "n");
  const MapLine* main = find("sub", "main");
  const MapLine* helper = find("sub", "helper");
  const MapLine* putn = find("call", "putn");
  const MapLine* plus = find("copy", "+");
  ASSERT_TRUE(n && main && helper && putn && plus) << folder_.Read("p.map");
  auto word = [&](unsigned address) {
    // char may be signed, so each byte goes through uint8_t first; otherwise a low byte of F0h
    // would widen to FFFFFFF0h and spoil the high half.
    return static_cast<unsigned>(static_cast<uint8_t>(image_[address - 0x100])) |
           static_cast<unsigned>(static_cast<uint8_t>(image_[address - 0x100 + 1])) << 8;
  };
  EXPECT_EQ(word(n->address), 4660u);
  EXPECT_EQ(n->size, 2u);
  // The start-up's call of main (E8 at 0108h) lands where the map says.
  ASSERT_EQ(static_cast<uint8_t>(image_[8]), 0xE8);
  // A near call's displacement counts from the instruction after it, here 010Bh, and wraps at 64K:
  // 0020h would lead to 012Bh, FFFDh back to 0108h.
  EXPECT_EQ((0x10B + word(0x109)) & 0xFFFF, main->address);
  EXPECT_EQ(putn->library, "std");
  EXPECT_EQ(plus->library, "std");
  // The copy in place lies inside the subroutine that made it.
  EXPECT_GE(plus->address, helper->address);
  // Ends are one past the last byte, so the copy may finish exactly where helper does.
  EXPECT_LE(plus->address + plus->size, helper->address + helper->size);
  for (const MapLine& m : map) {
    EXPECT_GT(m.size, 0u) << m.name;
    EXPECT_LE(m.address - 0x100 + m.size, image_.size()) << m.name;
  }
}

// In a library the name records say where each routine's code lies.
TEST(Q7cLibraryMap, PlacesEachRoutineAtItsCode) {
  FrontEndFolder folder(std::map<std::string, std::string>{
      {"small.q7", "LIBRARY small\nSUB two\n  INLINE (0x50, 0x58)\nRET\nSUB three\n  INLINE (0x90) two;\nRET\nEND\n"}});
  ProcessResult compile = folder.Q7c({"--map", "small.map", "small.q7"});
  ASSERT_EQ(compile.status, 0) << compile.err;
  const std::string image = folder.Read("small.lib");
  std::map<std::string, std::string> codeOf;
  for (const MapLine& m : ParseMap(folder.Read("small.map"))) {
    if (m.kind != "sub") continue;
    ASSERT_LE(m.address - 0x100 + m.size, image.size()) << m.name;
    codeOf[m.name] = HexOf(std::vector<uint8_t>(image.begin() + (m.address - 0x100),
                                                image.begin() + (m.address - 0x100 + m.size)));
  }
  // three holds its own 90 followed by two's bytes: two is copied in, not called, and no return
  // byte is counted. Comparing whole maps also fails on an extra subroutine.
  EXPECT_EQ(codeOf, (std::map<std::string, std::string>{{"two", "50 58"}, {"three", "90 50 58"}}));
}

}  // namespace
}  // namespace q7::test
