/*
 * Runs short programs with a trace stream attached and compares the trace line by line, then tests
 * the symbol map that supplies the routine names in it. A trace line holds the address, the code
 * bytes, the disassembly and the registers, with the routine's name at the end when a map covers
 * the address. The SymbolMap tests feed AddLine directly, so they need no program run.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fixture_run.h"

namespace dosrun::test {
namespace {

// getline drops the newline and yields no extra empty line after a final one, so the number of
// entries is the number of trace lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Tracer, WritesAddressBytesDisassemblyAndRegistersBeforeEachInstruction) {
  RunOptions options = FixtureOptions("exit_4c");
  std::ostringstream trace;
  options.trace = &trace;
  Outcome run = Execute(options);
  EXPECT_EQ(run.result.ExitStatus(), 42);
  std::vector<std::string> lines = Lines(trace.str());
  ASSERT_EQ(lines.size(), 3u);  // mov, int, and the IRET of the INT 21h handler
  // The immediate is stored low byte first: 2A 4C reads as 4C2Ah, function 4Ch in AH and exit
  // status 2Ah = 42 in AL.
  EXPECT_TRUE(lines[0].starts_with("0800:0100  B82A4C           mov ax, 0x4c2a ")) << lines[0];
  EXPECT_NE(lines[0].find("AX=0000 BX=0000"), std::string::npos);
  EXPECT_NE(lines[0].find("SP=FFFE DS=0800"), std::string::npos);
  EXPECT_TRUE(lines[1].starts_with("0800:0103  CD21             int 0x21 ")) << lines[1];
  // Registers are shown as they stand before an instruction, so the effect of the mov first
  // appears on the line of the int.
  EXPECT_NE(lines[1].find("AX=4C2A"), std::string::npos);
  EXPECT_TRUE(lines[2].starts_with("F000:0021  CF               iret ")) << lines[2];
  // INT pushes flags, CS and IP, six bytes: FFFEh - 6 = FFF8h.
  EXPECT_NE(lines[2].find("SP=FFF8"), std::string::npos);  // the interrupt's frame
}

// Capstone's 16-bit mode calls these cwde and cdq.
TEST(Tracer, ShowsTheSixteenBitNames) {
  RunOptions options;
  options.image = {0x98, 0x99, 0xB8, 0x00, 0x4C, 0xCD, 0x21};  // cbw; cwd; mov ax, 4C00h; int 21h
  std::ostringstream trace;
  options.trace = &trace;
  Execute(options);
  std::vector<std::string> lines = Lines(trace.str());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("0800:0100  98               cbw ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("0800:0101  99               cwd ")) << lines[1];
}

TEST(Tracer, NamesTheRoutinesOfAMap) {
  SymbolMap symbols;
  // The size 5 covers 0100h to 0104h, so the int at 0103h is main+3 although the variable below
  // starts at that very address.
  symbols.AddLine("0100 5 sub main", "map");
  symbols.AddLine("0103 2 var counter", "map");  // data does not name code
  RunOptions options = FixtureOptions("exit_4c");
  std::ostringstream trace;
  options.trace = &trace;
  options.symbols = &symbols;
  Execute(options);
  std::vector<std::string> lines = Lines(trace.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with("  <main>")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("  <main+3>")) << lines[1];
  // The handler at F000h is no routine of the program.
  EXPECT_EQ(lines[2].find('<'), std::string::npos) << lines[2];
}

TEST(SymbolMap, DescribesOffsetsInsideCodeSymbolsOnly) {
  SymbolMap symbols;
  // Beside plain entries these lines hold a comment, an empty line, extra blanks, a trailing fifth
  // word and an address with an h suffix, all of which AddLine must accept.
  for (const char* line :
       {"# address size kind name", "", "0200 0010 call putn std", "0210 0004 var total",
        "  0220   0020   sub   show", "0228 0003 copy putc std", "0300 0 sub empty",
        "0400h 2 sub tail"}) {
    symbols.AddLine(line, "map");
  }
  EXPECT_EQ(symbols.Describe(0x0200), "putn");
  // Offsets are hexadecimal, and 020Fh is the last of the 10h bytes from 0200h.
  EXPECT_EQ(symbols.Describe(0x020F), "putn+F");
  EXPECT_EQ(symbols.Describe(0x0210), std::nullopt);  // a variable
  EXPECT_EQ(symbols.Describe(0x023F), "show+1F");
  // A copy in place inside a subroutine names its bytes; the rest is the
  // subroutine's.
  EXPECT_EQ(symbols.Describe(0x0229), "putc+1");
  EXPECT_EQ(symbols.Describe(0x022B), "show+B");
  // A symbol of size 0 still names its own address, but not the byte after it.
  EXPECT_EQ(symbols.Describe(0x0300), "empty");
  EXPECT_EQ(symbols.Describe(0x0301), std::nullopt);
  EXPECT_EQ(symbols.Describe(0x01FF), std::nullopt);
  EXPECT_EQ(symbols.Describe(0x0401), "tail+1");
}

TEST(SymbolMap, RefusesLinesOutOfItsFormat) {
  SymbolMap symbols;
  // In order: no name, an address that is not hexadecimal, an address beyond 16 bits, a negative
  // size, a stray letter after the size, and a size above 10000h.
  for (const char* line : {"0100 5 sub", "main 5 sub main", "10000 5 sub big", "0100 -5 sub neg",
                           "0100 5x sub odd", "0100 10001 sub huge"}) {
    EXPECT_THROW(symbols.AddLine(line, "map"), MapError) << line;
  }
  try {
    // The second argument is the place that the error message starts with.
    symbols.AddLine("0100", "prog.map line 3");
    FAIL() << "no error";
  } catch (const MapError& error) {
    EXPECT_EQ(std::string(error.what()),
              "prog.map line 3: expected ADDRESS SIZE KIND NAME (hexadecimal address and size)");
  }
  EXPECT_THROW(SymbolMap::Load("/no/such/prog.map"), MapError);
}

}  // namespace
}  // namespace dosrun::test
