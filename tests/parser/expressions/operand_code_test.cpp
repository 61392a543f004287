// The code of single operands and calls, generated entry by entry.
#include "parser/expressions/operand_code.h"

#include <gtest/gtest.h>

#include "diagnostics/report.h"
#include "parser/statements/program_bytes.h"
#include "support/test_context.h"
#include "codegen/reference_patching.h"
#include "symbols/forward_refs.h"

namespace q7::test {
namespace {

// Parameter p at displacement 0 (or static address 0150h), q at 200,
// variable v at 0234h, subroutine f at 0300h, routines of 10 and 11 bytes.
class Operands {
 public:
  explicit Operands(bool staticFrames = false) {
    t->stmt.StaticFrames = staticFrames;
    t->Locals->Add("p", SymbolKind::ArgumentParameter, staticFrames ? 0x150 : 0, kPublic);
    t->Locals->Add("q", SymbolKind::ArgumentParameter, 200, kPublic);
    t->Symbols->Define("v", SymbolKind::Var, 1, kPublic)->Address = 0x234;
    f = t->Symbols->Define("f", SymbolKind::Sub, 1, kPublic);
    f->Address = 0x300;
    DefineRoutine("ten", 10);
    DefineRoutine("eleven", 11);
  }

  // The entry that the parser forms from a token of the text and class.
  static ExprEntry Entry(const std::string& text, TokenClass cls, bool addressFlag) {
    ExprEntry entry;
    entry.Class = cls;
    entry.AddressFlag = addressFlag;
    entry.TextSize = static_cast<uint32_t>(text.size());
    entry.Number = cls == tkNumber ? static_cast<uint16_t>(std::stoul(text)) : 0;
    return entry;
  }

  // The bytes that one entry generates at 100h.
  std::string Generate(const std::string& text, TokenClass cls, bool addressFlag = false) {
    ExprEntry entry = Entry(text, cls, addressFlag);
    GenerateEntry(*t, entry, text);
    return HexOf(t->Code->Image());
  }

  std::string ErrorOf(const std::string& text, TokenClass cls, bool addressFlag = false) {
    try {
      ExprEntry entry = Entry(text, cls, addressFlag);
      GenerateEntry(*t, entry, text);
    } catch (const CompileError& e) {
      return e.Message();
    }
    return "no error";
  }

  TestContext t;
  Symbol* f;

 private:
  void DefineRoutine(const std::string& name, uint8_t size) {
    Symbol* routine = t->Symbols->Define(name, SymbolKind::Sub, 1, kPublic);
    for (uint8_t i = 1; i <= size; ++i) routine->OwnedCode.push_back(i);
    routine->CodeBytes = routine->OwnedCode.data();
    routine->CodeSize = size;
    routine->HasCode = true;
  }
};

struct OperandCase {
  const char* name;
  friend void PrintTo(const OperandCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  TokenClass cls;
  bool addressFlag;
  std::string bytes;
};

class OperandTable : public ::testing::TestWithParam<OperandCase> {};

TEST_P(OperandTable, LoadsTheValue) {
  const OperandCase& c = GetParam();
  Operands o;
  EXPECT_EQ(o.Generate(c.text, c.cls, c.addressFlag), Bytes(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    DynamicFrames, OperandTable,
    ::testing::Values(OperandCase{"Zero", "0", tkNumber, false, "50 33 C0"},
                      OperandCase{"One", "1", tkNumber, false, "50 B8 01 00"},
                      OperandCase{"Largest", "65535", tkNumber, false, "50 B8 FF FF"},
                      OperandCase{"NearParameter", "p", tkIdent, false, "50 8B 46 00"},
                      OperandCase{"FarParameter", "q", tkIdent, false, "50 8B 86 C8 00"},
                      OperandCase{"AddressOfNearParameter", "p", tkIdent, true, "50 8B C5"},
                      OperandCase{"AddressOfFarParameter", "q", tkIdent, true, "50 8B C5 05 C8 00"},
                      OperandCase{"Variable", "v", tkIdent, false, "50 A1 34 02"},
                      OperandCase{"AddressOfVariable", "v", tkIdent, true, "50 B8 34 02"},
                      OperandCase{"AddressOfSubroutine", "f", tkIdent, true, "50 B8 00 03"},
                      OperandCase{"StringPlaceholder", "x", tkString, false, "50 B8 FF FF"},
                      OperandCase{"ShortRoutineIsCopied", "ten", tkIdent, false, "01 02 03 04 05 06 07 08 09 0A"},
                      OperandCase{"LongRoutineIsCalled", "eleven", tkIdent, false, "E8 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OperandCode, StaticParametersAreAbsoluteAddresses) {
  Operands value(true);
  EXPECT_EQ(value.Generate("p", tkIdent), Bytes("50 A1 50 01"));
  Operands address(true);
  EXPECT_EQ(address.Generate("p", tkIdent, true), Bytes("50 B8 50 01"));
}

TEST(OperandCode, ACallIsRelativeToTheNextInstruction) {
  Operands o;
  o.t->Code->EmitFill(0x90, 0x180);  // the call starts at 280h
  o.Generate("f", tkIdent);
  EXPECT_EQ(HexOf(o.t->Code->Image()).substr(0x180 * 3), "E8 7D 00");
}

TEST(OperandCode, AnUndefinedIdentifierBecomesAForwardSubroutine) {
  Operands o;
  EXPECT_EQ(o.Generate("g", tkIdent), Bytes("E8 00 00"));
  EXPECT_EQ(o.t.out.str(), "\n*WARNING*undefined identifier g\n");
  Symbol* g = o.t->Symbols->Lookup("g", kPublic);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Kind, SymbolKind::Sub);
  EXPECT_EQ(g->Priority, 1);
  ASSERT_EQ(g->Forwards.size(), 1u);
  EXPECT_EQ(g->Forwards[0].CallEnd, 0x103);
  // Once g has its address, the call reaches it.
  g->Address = 0x345;
  PatchTouchedForwardReferences(*o.t->Code, *o.t->Symbols);
  EXPECT_EQ(HexOf(o.t->Code->Image()), Bytes("E8 42 02"));
}

TEST(OperandCode, TheAddressOfAnUndefinedIdentifierIsPatchedLater) {
  Operands o;
  EXPECT_EQ(o.Generate("g", tkIdent, true), Bytes("50 B8 00 00"));
  EXPECT_EQ(o.t.out.str(), "\n*WARNING*undefined identifier g\n");
  Symbol* g = o.t->Symbols->Lookup("g", kPublic);
  ASSERT_NE(g, nullptr);
  g->Address = 0x345;
  PatchTouchedForwardReferences(*o.t->Code, *o.t->Symbols);
  EXPECT_EQ(HexOf(o.t->Code->Image()), Bytes("50 B8 45 03"));
}

TEST(OperandCode, TheAddressOfACalledSubroutineIsPatchedLater) {
  Operands o;
  o.Generate("g", tkIdent);
  o.Generate("g", tkIdent, true);
  o.t->Symbols->Lookup("g", kPublic)->Address = 0x345;
  PatchTouchedForwardReferences(*o.t->Code, *o.t->Symbols);
  EXPECT_EQ(HexOf(o.t->Code->Image()), Bytes("E8 42 02 50 B8 45 03"));
}

TEST(OperandCode, ALongRoutineIsRecordedForLinking) {
  Operands o;
  o.Generate("eleven", tkIdent);
  EXPECT_EQ(o.t->Code->CallCount(), 1u);
  // Linking places the copy here and patches the call to it.
  o.t->Code->FlushLibraryCalls();
  EXPECT_EQ(HexOf(o.t->Code->Image()),
            Bytes("E8 00 00 8F 46 FE 83 ED 02 01 02 03 04 05 06 07 08 09 0A 0B 83 C5 02 FF 66 FE"));
}

TEST(OperandCode, ALongerSizeLimitCopiesLongerRoutines) {
  Operands o;
  o.t->options.S = 11;
  EXPECT_EQ(o.Generate("eleven", tkIdent), Bytes("01 02 03 04 05 06 07 08 09 0A 0B"));
  EXPECT_EQ(o.t->Code->CallCount(), 0u);
}

TEST(OperandCode, AStringLiteralWaitsForItsAddress) {
  Operands o;
  o.Generate("x", tkString);
  ASSERT_EQ(o.t->PendingStrings.size(), 1u);
  EXPECT_EQ(o.t->PendingStrings[0].Address, 0x104);
  EXPECT_EQ(o.t->PendingStrings.TextOf(o.t->PendingStrings[0]), "x");
}

TEST(OperandCode, AParameterHidesAGlobalOfTheSameName) {
  Operands o;
  o.t->Locals->Add("f", SymbolKind::Parameter, 4, kPublic);
  EXPECT_EQ(o.Generate("f", tkIdent), Bytes("50 8B 46 04"));
}

TEST(OperandCode, ADynamicSubroutineMayCallItself) {
  Operands o;
  o.t->stmt.CurrentSub = o.f;
  o.t->Code->EmitFill(0x90, 0x200);  // the call starts at 300h
  o.Generate("f", tkIdent);
  EXPECT_EQ(HexOf(o.t->Code->Image()).substr(0x200 * 3), "E8 FD FF");
}

struct ErrorCase {
  const char* name;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  TokenClass cls;
  bool addressFlag;
  bool staticFrames;
  std::string message;
};

class OperandErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OperandErrors, AreFatal) {
  const ErrorCase& c = GetParam();
  Operands o(c.staticFrames);
  o.t->stmt.CurrentSub = o.f;
  EXPECT_EQ(o.ErrorOf(c.text, c.cls, c.addressFlag), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OperandErrors,
    ::testing::Values(ErrorCase{"AddressOfAString", "x", tkString, true, false, "illegal operation"},
                      ErrorCase{"AddressOfANumber", "5", tkNumber, true, false, "illegal operation"},
                      ErrorCase{"AddressOfARoutineWithCode", "ten", tkIdent, true, false, "illegal operation"},
                      ErrorCase{"Bracket", "[", tkDelimiter, false, false, "error in expression"},
                      ErrorCase{"EndOfInput", "", tkEnd, false, false, "error in expression"},
                      ErrorCase{"StaticSelfCall", "f", tkIdent, false, true, "invalid call (use $V+)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace q7::test
