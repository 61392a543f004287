/*
 * Compares the report writers' whole output with literal text. The tests build an image, parse it
 * with ParseLibrary and pass the result to a writer that prints into a string stream. Most of them
 * start from the two-routine image that Demo returns, so a change to its bytes moves the offsets,
 * sizes and addresses in the expected texts. Damage is applied to a fresh copy of that image
 * before parsing.
 */
#include "q7lib/report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "q7lib/library_image.h"
#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

using test::LibraryImage;

// twice* [3] VAR x*; with body 03 C0, and an empty one; storage before both.
LibraryImage Demo() {
  LibraryImage image;
  // Two bytes after the 7-byte header put the first record at offset 9.
  image.Data({0x00, 0x00});
  // The record takes 5 bytes, the name 5 and its end mark 1, so the code starts at 9 + 11 = 20
  // (0014h) and the next record at 26 (001Ah).
  image.Routine("twice", 3, 2, {0x89, 0x46, 0x00, 0x58, 0x03, 0xC0});
  image.Routine("one", 1, 0, {});
  return image;
}

TEST(WriteListing, ShowsTheHeaderEachRoutineAndASummary) {
  std::ostringstream out;
  WriteListing(out, "demo.LIB", ParseLibrary(Demo().Bytes()));
  EXPECT_EQ(out.str(),
            "demo.LIB: 35 bytes, chain head 001Ah\n"
            "record  code   size  priority  params  name\n"
            "0009h   0014h     6         3       2  twice\n"
            "001Ah   0023h     0         1       0  one\n"
            "2 routines, 6 bytes of code, 2 bytes before the first record\n");
}

TEST(WriteListing, ShowsWhatItCanOfAFileWithoutAHeader) {
  std::ostringstream out;
  // Three bytes cannot hold the 7-byte header, so the listing leaves out the chain head, the table
  // and the count of bytes before the first record.
  WriteListing(out, "x.LIB", ParseLibrary(std::vector<uint8_t>{'l', 'i', 'b'}));
  EXPECT_EQ(out.str(), "x.LIB: 3 bytes\n0 routines, 0 bytes of code\n");
}

TEST(WriteProblems, NamesFileOffsetAndSeverityOnOneLineEach) {
  LibraryImage image = Demo();
  // Offset 9 + 2 is the first record's marker. Its link is set to 001Ah, the later record that
  // links to it, so following the chain would go round in a circle.
  image.PokeByte(9 + 2, 0x00).PokeWord(9, 0x1A);
  std::ostringstream out;
  const LibraryFile file = ParseLibrary(image.Bytes());
  WriteProblems(out, "demo.LIB", file.problems);
  WriteCheckSummary(out, "demo.LIB", file);
  EXPECT_EQ(out.str(),
            "demo.LIB: 0009h: error: link points at 001Ah, not at an earlier record\n"
            "demo.LIB: 000Bh: warning: record marker is 00h, not 1Bh\n"
            "demo.LIB: 1 error, 1 warning\n");
}

TEST(WriteCheckSummary, CountsTheRoutinesOfAValidFile) {
  std::ostringstream out;
  WriteCheckSummary(out, "demo.LIB", ParseLibrary(Demo().Bytes()));
  LibraryImage hidden = Demo();
  // A second "one" costs a warning, not an error: the file stays valid and all three records are
  // counted.
  hidden.Routine("one", 1, 0, {});
  WriteCheckSummary(out, "two.LIB", ParseLibrary(hidden.Bytes()));
  EXPECT_EQ(out.str(), "demo.LIB: valid, 2 routines\ntwo.LIB: valid, 3 routines, 1 warning\n");
}

// The disassembly of Demo's routines, with or without the linking frame.
std::string DemoDisassembly(bool linked) {
  const std::vector<uint8_t> bytes = Demo().Bytes();
  const Disassembler disassembler;
  std::ostringstream out;
  // The loop names the data member itself, which keeps the temporary LibraryFile alive until the
  // loop ends. A getter returning a reference would not.
  for (const NameRecord& routine : ParseLibrary(bytes).records) {
    WriteDisassembly(out, routine, bytes, disassembler, linked);
  }
  return out.str();
}

TEST(WriteDisassembly, DecodesTheCodeAtItsAddressInTheLibrary) {
  // The addresses are file offsets plus 0100h: code at 0014h is shown at 0114h, and the empty
  // routine's 0023h at 0123h.
  EXPECT_EQ(DemoDisassembly(false),
            "\n"
            "twice: record 0009h, 6 bytes of code at 0114h, priority 3, 2 parameter bytes\n"
            "  0114  89 46 00                 mov word ptr [bp], ax\n"
            "  0117  58                       pop ax\n"
            "  0118  03 C0                    add ax, ax\n"
            "\n"
            "one: record 001Ah, 0 bytes of code at 0123h, priority 1, 0 parameter bytes\n");
}

TEST(WriteDisassembly, LinkedShowsTheFrameAProgramWrapsAroundTheCopy) {
  // The 18 bytes are 6 of entry, 6 of body and 6 of exit. The entry pops the return address to bp
  // - 2 and lowers bp by 4, for that word and the 2 parameter bytes, so the body finds its
  // parameter at [bp]. The exit raises bp again and jumps through the same word.
  EXPECT_EQ(DemoDisassembly(true),
            "\n"
            "twice: record 0009h, 6 bytes of code at 0114h, priority 3, 2 parameter bytes\n"
            "  ; every call calls one shared copy in this frame, 18 bytes\n"
            "        8F 46 FE                 pop word ptr [bp - 2]    ; entry added when linked\n"
            "        83 ED 04                 sub bp, 4\n"
            "  0114  89 46 00                 mov word ptr [bp], ax\n"
            "  0117  58                       pop ax\n"
            "  0118  03 C0                    add ax, ax\n"
            "        83 C5 04                 add bp, 4    ; exit added when linked\n"
            "        FF 66 FE                 jmp word ptr [bp - 2]\n"
            "\n"
            "one: record 001Ah, 0 bytes of code at 0123h, priority 1, 0 parameter bytes\n"
            "  ; a call adds no code at all\n");
}

TEST(DisplayName, MakesEveryStoredByteReadable) {
  // Code page 866: 80h А, 9Fh Я, A0h а, AFh п, E0h р, EFh я, F0h Ё, F1h ё.
  EXPECT_EQ(DisplayName("\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1"), "АЯапряЁё");
  EXPECT_EQ(DisplayName("+="), "+=");
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  EXPECT_EQ(DisplayName(std::string("a\0\x1B\x7F\xB0\xFF", 6)), "a\\x00\\x1B\\x7F\\xB0\\xFF");
  // A stored backslash is doubled, so that it cannot be mistaken for the start of an escape such
  // as \x1B.
  EXPECT_EQ(DisplayName("a\\x"), "a\\\\x");
}

}  // namespace
}  // namespace q7lib
