// The order in which an expression statement's entries are generated,
// read back from the produced code with an independent disassembler.
#include <capstone/capstone.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

// a, b, c at 110h, 112h, 114h; +, - (priority 5), * (3), f, g (1) of 12
// bytes each from 116h; main at 152h; u after main.
const std::string Declarations =
    "MODULE m\nVAR a, b, c;\nSUB + [5] RET\nSUB - [5] RET\nSUB * [3] RET\nSUB f RET\nSUB g RET\n";
const uint16_t MainAddress = 0x152;

std::string OperandName(const std::map<uint16_t, std::string>& names, uint64_t value) {
  auto it = names.find(static_cast<uint16_t>(value));
  return it == names.end() ? "?" + std::to_string(value) : it->second;
}

// Reads main's code up to its exit jump and names every call and load:
// "a" for a variable's value, "@a" for an address, "f" for a call, a number
// for a constant, "str" for a string's address, "param" for a parameter.
std::string GeneratedOrder(const CompileResult& r, std::map<uint16_t, std::string> names) {
  if (!r.ok()) return r.Report();
  uint16_t main = CalledByStartup(r);
  names[main] = "main";
  const uint16_t codeEnd = static_cast<uint16_t>(0x100 + r.image.size());
  csh handle;
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle) != CS_ERR_OK) return "capstone unavailable";
  cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
  std::vector<uint8_t> code = r.At(main, codeEnd - main);
  cs_insn* insn = nullptr;
  std::size_t count = cs_disasm(handle, code.data(), code.size(), main, 0, &insn);
  std::string order;
  auto add = [&order](const std::string& item) { order += (order.empty() ? "" : " ") + item; };
  for (std::size_t i = 0; i < count; ++i) {
    const cs_x86& x86 = insn[i].detail->x86;
    const std::string mnemonic = insn[i].mnemonic;
    if (mnemonic == "jmp" && x86.op_count == 1 && x86.operands[0].type == X86_OP_MEM) break;  // the exit
    if (mnemonic == "call") {
      add(OperandName(names, static_cast<uint64_t>(x86.operands[0].imm)));
    } else if (mnemonic == "xor" && x86.operands[0].reg == X86_REG_AX) {
      add("0");
    } else if (mnemonic == "mov" && x86.op_count == 2 && x86.operands[0].type == X86_OP_REG &&
               x86.operands[0].reg == X86_REG_AX) {
      const cs_x86_op& source = x86.operands[1];
      if (source.type == X86_OP_IMM) {
        uint64_t value = static_cast<uint16_t>(source.imm);
        if (names.count(static_cast<uint16_t>(value))) add("@" + OperandName(names, value));
        else if (value >= main && value < codeEnd) add("str");
        else add(std::to_string(value));
      } else if (source.type == X86_OP_MEM && source.mem.base == X86_REG_BP) {
        add("param");
      } else if (source.type == X86_OP_MEM) {
        add(OperandName(names, static_cast<uint64_t>(source.mem.disp)));
      }
    }
  }
  cs_free(insn, count);
  cs_close(&handle);
  return order;
}

std::map<uint16_t, std::string> DeclaredNames() {
  return {{0x110, "a"}, {0x112, "b"}, {0x114, "c"}, {0x116, "+"}, {0x122, "-"},
          {0x12E, "*"}, {0x13A, "f"}, {0x146, "g"}};
}

struct OrderCase {
  const char* name;
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
  std::string statement;  // the body of main
  std::string order;
};

class GenerationOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GenerationOrder, FollowsPrioritiesParenthesesAndCommas) {
  const OrderCase& c = GetParam();
  CompileResult r = CompileText(Declarations + "SUB main\n" + c.statement + "\nRET\nEND\n");
  ASSERT_EQ(CalledByStartup(r), MainAddress) << r.Report();
  EXPECT_EQ(GeneratedOrder(r, DeclaredNames()), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, GenerationOrder,
    ::testing::Values(OrderCase{"OperandsInSourceOrder", "a b c;", "a b c"},
                      OrderCase{"TighterOperatorFirst", "a + b * c;", "a b c * +"},
                      OrderCase{"TighterOperatorOnTheLeft", "a * b + c;", "a b * c +"},
                      OrderCase{"EqualPrioritiesGroupFromTheLeft", "a - b - c;", "a b - c -"},
                      OrderCase{"PrefixCall", "f a;", "a f"},
                      OrderCase{"PostfixCall", "a f;", "a f"},
                      OrderCase{"CallBindsTighterThanPlus", "f a + b;", "a f b +"},
                      OrderCase{"ArgumentsInParentheses", "f(a, b);", "a b f"},
                      OrderCase{"CommaFlushesOutsideParentheses", "f a, b;", "a f b"},
                      OrderCase{"ParenthesesGroup", "(a + b) * c;", "a b + c *"},
                      OrderCase{"NestedCalls", "g(f(a)) + b;", "a f g b +"},
                      OrderCase{"AddressFlag", "@a b;", "@a b"},
                      OrderCase{"AddressOfASubroutine", "@f a;", "@f a"},
                      OrderCase{"Numbers", "0 1 65535 f;", "0 1 65535 f"},
                      // The keyword ends the statement and runs next: recur calls main.
                      OrderCase{"KeywordEndsTheStatement", "a + b RECUR", "a b + main"},
                      OrderCase{"StatementsFollowEachOther", "a + b; c f", "a b + c f"},
                      // Entries that only spell a subroutine's name are operands.
                      OrderCase{"StringSpellingASubroutine", "f 'g';", "str f"},
                      OrderCase{"StringSpellingAParenthesis", "f '(';", "str f"},
                      OrderCase{"AddressOperandBeforeItsCall", "f @g;", "@g f"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerationOrder, AParameterNamedLikeASubroutineIsAnOperand) {
  CompileResult r = CompileText(Declarations + "SUB main VAR f*;\n  g f;\nRET\nEND\n");
  EXPECT_EQ(GeneratedOrder(r, DeclaredNames()), "param g");
}

TEST(GenerationOrder, AnIdentifierDefinedByItsCallBindsLikeASubroutine) {
  // The first u becomes a subroutine of priority 1 when it is generated, so
  // the second u makes f go out before it is pushed.
  CompileResult r = CompileText(Declarations + "SUB main\n  f u u;\nRET\nSUB u\nRET\nEND\n");
  std::map<uint16_t, std::string> names = DeclaredNames();
  names[static_cast<uint16_t>(0x100 + r.image.size() - 12)] = "u";
  EXPECT_EQ(GeneratedOrder(r, names), "u f u");
}

TEST(GenerationOrder, AnEntryLookedUpAgainKeepsItsOwnName) {
  // g waits under 1 while u is pushed; generating u defines it, so g is
  // looked up once more, by its own name.
  CompileResult r = CompileText(Declarations + "SUB main\n  g 1 u;\nRET\nSUB u\nRET\nEND\n");
  std::map<uint16_t, std::string> names = DeclaredNames();
  names[static_cast<uint16_t>(0x100 + r.image.size() - 12)] = "u";
  EXPECT_EQ(GeneratedOrder(r, names), "1 u g");
}

}  // namespace
}  // namespace q7::test
