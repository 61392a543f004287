// A module that uses a compiled library: a routine of at most $S bytes is
// copied to the call site, a longer one is called and placed once after the
// first subroutine that calls it, in the frame of its parameter bytes.
#include <gtest/gtest.h>

#include <string>

#include "parser/statements/program_bytes.h"
#include "support/test_support.h"

namespace q7::test {
namespace {

// ten: 10 bytes; eleven: 11 bytes; put: one parameter (2 bytes), whose
// entry 89 46 00 58 and body make 11 bytes.
const char* const LibrarySource =
    "LIBRARY l\n"
    "SUB ten* INLINE (1, 2, 3, 4, 5, 6, 7, 8, 9, 10) RET\n"
    "SUB eleven* INLINE (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) RET\n"
    "SUB put* VAR c*; INLINE (0x8A, 0x56, c, 0xB4, 0x02, 0xCD, 0x21) RET\n"
    "END\n";

CompileResult CompileUsing(const std::string& module) {
  CompileResult lib = CompileText(LibrarySource, "l.q7");
  if (!lib.ok()) return lib;
  return CompileText(module, "prog.q7", {{"l.LIB", std::string(lib.image.begin(), lib.image.end())}});
}

TEST(LibraryUse, ShortRoutinesAreCopiedInPlaceLongOnesLinkedAfterTheCaller) {
  CompileResult r = CompileUsing("MODULE m\nUSE l;\n"
                                 "SUB main ten; eleven; put 65; RET\n"
                                 "SUB other eleven; RET\nEND\n");
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(r.warnings, "");
  EXPECT_EQ(TailFrom(r, 0x110),
            Bytes(
                // main at 110h
                "8F 46 FE 83 ED 02 "
                "01 02 03 04 05 06 07 08 09 0A "  // ten, in place
                "E8 24 00 "                       // eleven, at 147h
                "50 B8 41 00 E8 06 00 "           // put 65; put at 130h
                "83 ED FE FF 66 FE "
                // the copies, the routine called last first: put, frame 2 + 2
                "8F 46 FE 83 ED 04 89 46 00 58 8A 56 00 B4 02 CD 21 83 C5 04 FF 66 FE "
                "8F 46 FE 83 ED 02 01 02 03 04 05 06 07 08 09 0A 0B 83 C5 02 FF 66 FE "
                // other at 15Eh calls the copy of eleven and places nothing
                "8F 46 FE 83 ED 02 E8 E0 FF 83 ED FE FF 66 FE"));
}

TEST(LibraryUse, ALibraryNamedTwiceIsLoadedOnce) {
  // A second load would define the routines anew, with their code not yet
  // placed, and main would get a second copy of eleven.
  CompileResult r = CompileUsing("MODULE m\nUSE l, l;\nUSE l;\n"
                                 "SUB other eleven; RET\nSUB main eleven; RET\nEND\n");
  ASSERT_TRUE(r.ok()) << r.Report();
  // other at 110h calls the copy placed after it at 11Fh; so does main at 136h.
  EXPECT_EQ(BytesAt(r, 0x116, 3), Bytes("E8 06 00"));
  EXPECT_EQ(TailFrom(r, 0x136), Bytes("8F 46 FE 83 ED 02 E8 E0 FF 83 ED FE FF 66 FE"));
}

}  // namespace
}  // namespace q7::test

namespace q7::test {
namespace {

TEST(LibraryUse, AShortRoutineWithParametersIsLinkedNotCopied) {
  // keep: 89 46 00 58 90, five bytes; copied in place its store would land
  // in the caller's frame (main's return slot), so it gets its own frame.
  CompileResult lib = CompileText("LIBRARY k\nSUB keep* VAR x*; INLINE (0x90) RET\nEND\n", "k.q7");
  ASSERT_TRUE(lib.ok()) << lib.Report();
  CompileResult r = CompileText("MODULE m\nUSE k;\nSUB main keep 5; RET\nEND\n", "prog.q7",
                                {{"k.LIB", std::string(lib.image.begin(), lib.image.end())}});
  ASSERT_TRUE(r.ok()) << r.Report();
  EXPECT_EQ(TailFrom(r, 0x110), Bytes("8F 46 FE 83 ED 02 "
                                      "50 B8 05 00 E8 06 00 "  // keep 5; keep's copy at 11Eh
                                      "83 ED FE FF 66 FE "
                                      "8F 46 FE 83 ED 04 89 46 00 58 90 83 C5 04 FF 66 FE"));
}

}  // namespace
}  // namespace q7::test
