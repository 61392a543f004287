// Library routines whose code range must hold everything they run: the jump
// over trailing bytes, copies per range, strings loaded relative to the
// code, and the refusal of what cannot travel with the range.
#include <gtest/gtest.h>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

// A library's first record lies at 107h; with a one-letter name its code
// starts at 10Eh.
std::string Library(const std::string& body) { return "LIBRARY l\n" + body + "\nEND\n"; }

struct LayoutCase {
  const char* name;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
  std::string source;
  uint16_t from;
  std::string bytes;  // from `from` to the end of the file
};

class LibraryLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LibraryLayouts, KeepEveryRangeSelfContained) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(TailFrom(CompileText(Library(c.source)), c.from), Bytes(c.bytes));
}

// The wrapped copy of t: pop [bp-2]; sub bp, 2; AA; add bp, 2; jmp [bp-2].
const std::string CopyOfT = "8F 46 FE 83 ED 02 AA 83 C5 02 FF 66 FE";

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryLayouts,
    ::testing::Values(
        // Nothing follows a leaf: no jump.
        LayoutCase{"LeafKeepsItsBytes", "SUB a* INLINE (0xAA) RET", 0x10E, "AA"},
        // push ax; call $+3; pop ax (112h); add ax, 7: the text at 119h,
        // behind the jump to the range's end (11Bh).
        LayoutCase{"StringBehindTheJump", "SUB s* 'A'; RET", 0x10E, "50 E8 00 00 58 05 07 00 E9 02 00 41 00"},
        // Storage declared after a routine lies inside its range.
        LayoutCase{"StorageBehindTheJump", "SUB a* INLINE (0xAA) RET\nVAR v;", 0x10E, "AA E9 02 00 00 00"},
        // Each routine that calls t holds a copy of its own (b's record
        // follows a's 22 bytes at 10Eh).
        LayoutCase{"CopiesPerRange", "{$S 0}\nINLINE t (0xAA)\nSUB a* t; RET\nSUB b* t; RET", 0x10E,
                   "E8 03 00 E9 0D 00 " + CopyOfT + " 07 00 1B 01 00 62 00 E8 03 00 E9 0D 00 " + CopyOfT},
        // b calls a of the same library through a copy inside b's range,
        // after storing its parameter.
        LayoutCase{"CallOfAnEarlierRoutine", "{$S 0}\nSUB a* INLINE (0xAA) RET\nSUB b* VAR x*; a; RET", 0x116,
                   "89 46 00 58 E8 03 00 E9 0D 00 " + CopyOfT},
        // Small enough and without parameters, a is copied in place.
        LayoutCase{"EarlierRoutineInPlace", "SUB a* INLINE (0xAA) RET\nSUB b* a; a; RET", 0x116, "AA AA"}));

struct RefusalCase {
  const char* name;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
  std::string source;
  std::string message;
};

class LibraryRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LibraryRefusals, NameTheRoutine) {
  const RefusalCase& c = GetParam();
  CompileResult r = CompileText(Library(c.source));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.Report().find("**ERROR** (prog.q7) " + c.message + " in line"), std::string::npos) << r.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryRefusals,
    ::testing::Values(
        RefusalCase{"CallOfItself", "SUB a* a; RET", "library routine (a) calls itself"},
        RefusalCase{"Recur", "SUB a* RECUR; RET", "library routine (a) calls itself"},
        RefusalCase{"CallOfALaterRoutine", "SUB a* b; RET\nSUB b* RET", "library routine (a) calls b before its definition"},
        RefusalCase{"GlobalVariable", "VAR g;\nSUB a* g; RET", "library routine (a) uses the global g"},
        RefusalCase{"AddressOfAVariable", "VAR g;\nSUB a* @g; RET", "library routine (a) takes the address of g"},
        RefusalCase{"AddressOfARoutine", "SUB b* RET\nSUB a* @b; RET", "library routine (a) takes the address of b"},
        RefusalCase{"NameInInline", "VAR g;\nSUB a* INLINE (0xFF, 0x06, g) RET", "library routine (a) takes the address of g"},
        RefusalCase{"StringInInline", "SUB a* INLINE (0xB8, 'x') RET",
                    "library routine (a) takes the address of a string in INLINE"},
        RefusalCase{"StringDefault", "SUB a* VAR s <'x'>; RET", "library routine (a) has an address as a default"},
        RefusalCase{"DataSet", "SUB a* FOR i IN 1..2 DO NEXT RET", "library routine (a) loops over a data set"}));

// In a module the same routines keep the absolute forms.
TEST(LibraryRoutines, AModuleKeepsAbsoluteStrings) {
  CompileResult r = CompileText(Module("SUB main 'A'; RET"));
  ASSERT_TRUE(r.ok()) << r.Report();
  // main at 110h: its frame entry, push ax; mov ax, 120h, the text behind
  // main's exit.
  EXPECT_EQ(BytesAt(r, 0x110, 10), Bytes("8F 46 FE 83 ED 02 50 B8 20 01"));
}

}  // namespace
}  // namespace q7::test
