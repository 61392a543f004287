// The standard library's routines, and a program compiled with $3-, hold
// only 8086 instructions; compiled with $3+ the same program uses the
// 80386 near conditional jumps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "instruction_set/intel8086.h"
#include "q7lib/scratch_folder.h"

namespace q7::test {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

struct Routine {
  std::string name;
  int priority = 0;
  std::vector<uint8_t> code;
  uint16_t address = 0;  // in the library's own address space
};

// The routines of a .LIB file, in file order: each record's name and
// priority, and its code up to the next record.
std::vector<Routine> RoutinesOf(const std::vector<uint8_t>& file) {
  std::vector<size_t> records;
  for (size_t at = WordAt(file, 5); at != 0; at = WordAt(file, at)) records.insert(records.begin(), at);
  std::vector<Routine> routines;
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t record = records[i];
    size_t code = record + 5;
    std::string name;
    while (file.at(code) != 0) name += static_cast<char>(file[code++]);
    ++code;
    const size_t end = i + 1 < records.size() ? records[i + 1] : file.size();
    routines.push_back({name, file[record + 3],
                        std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(code),
                                             file.begin() + static_cast<std::ptrdiff_t>(end)),
                        static_cast<uint16_t>(code + 0x100)});
  }
  return routines;
}

// What of the decoded code an 8086 would not run, one line each.
std::string Not8086(const std::vector<DecodedInstruction>& instructions) {
  std::ostringstream found;
  for (const auto& instruction : instructions) {
    if (!Is8086Instruction(instruction)) found << std::hex << instruction.address << ": " << instruction.text << "\n";
  }
  return found.str();
}

TEST(Intel8086, TellsTheInstructionsOfTheLaterProcessors) {
  const struct {
    std::vector<uint8_t> bytes;
    bool on8086;
  } cases[] = {
      {{0x5B}, true},                    // pop bx
      {{0xD3, 0xE0}, true},              // shl ax, cl
      {{0xF3, 0xA4}, true},              // rep movsb
      {{0x26, 0x8B, 0x07}, true},        // mov ax, es:[bx]
      {{0x75, 0x03}, true},              // jne short
      {{0x0F, 0x84, 0x10, 0x00}, false}, // je near
      {{0x68, 0x34, 0x12}, false},       // push 1234h
      {{0x6A, 0x01}, false},             // push 1
      {{0xC1, 0xE0, 0x04}, false},       // shl ax, 4
      {{0x60}, false},                   // pusha
      {{0xC8, 0x02, 0x00, 0x00}, false}, // enter
      {{0x66, 0x50}, false},             // push eax
      {{0xF3, 0x66, 0xA5}, false},       // rep movsd
  };
  for (const auto& c : cases) {
    const auto decoded = Decode16(c.bytes, 0x100);
    ASSERT_EQ(decoded.size(), 1u) << decoded.front().text;
    EXPECT_EQ(Is8086Instruction(decoded.front()), c.on8086) << decoded.front().text;
  }
}

// Programs are written against these names and priorities.
TEST(StandardLibrary, HasEveryRoutineWithItsPriorityAndOnly8086Instructions) {
  const auto routines = RoutinesOf(ReadFile(std::string(Q7_LIBRARY_DIR) + "/std.LIB"));
  std::map<std::string, int> priorities;
  for (const auto& routine : routines) {
    priorities[routine.name] = routine.priority;
    EXPECT_EQ(Not8086(Decode16(routine.code, routine.address)), "") << "in " << routine.name;
  }
  const std::map<std::string, int> expected = {
      {"*", 3},      {"/", 3},       {"mod", 3},     {"shl", 3},     {"shr", 3},     {"+", 5},
      {"-", 5},      {"=", 7},       {"<>", 7},      {"<", 7},       {">", 7},       {"<=", 7},
      {">=", 7},     {"ult", 7},     {"ule", 7},     {"ugt", 7},     {"uge", 7},     {"and", 9},
      {"or", 9},     {"xor", 9},     {":=", 11},     {"poke", 11},   {"pokeb", 11},  {"not", 1},
      {"neg", 1},    {"peek", 1},    {"peekb", 1},   {"memset", 1},  {"memcpy", 1},  {"putc", 1},
      {"puts", 1},   {"putn", 1},    {"putu", 1},    {"puth", 1},    {"puthb", 1},   {"newline", 1},
      {"getc", 1},   {"getch", 1},   {"getn", 1},    {"getline", 1}, {"strlen", 1},  {"strcmp", 1},
      {"strcpy", 1}, {"args", 1},    {"halt", 1},    {"fopen", 1},   {"fcreate", 1}, {"fread", 1},
      {"fwrite", 1}, {"fclose", 1},  {"fdelete", 1},
  };
  EXPECT_EQ(priorities, expected);
}

class ProgramFor8086 : public testing::Test {
 protected:
  // Compiles the source as NAME.q7 against the built libraries; the image.
  std::vector<uint8_t> Compile(const std::string& name, const std::string& source) {
    folder_.Write("q7x86.cfg", "library\n" + std::string(Q7_LIBRARY_DIR) + "\n");
    folder_.Write(name + ".q7", source);
    const auto run = q7lib::test::RunTool(folder_.path(), Q7_RUN_PROGRAM, {name});
    EXPECT_EQ(run.status, 0) << run.out;
    return folder_.Read(name + ".COM");
  }

  q7lib::test::ScratchFolder folder_;
};

// The program case std_8086 has conditions and loops whose bodies no short
// jump spans, and no string literal, so its whole image decodes as code.
TEST_F(ProgramFor8086, CompiledWith3OffHoldsNoNearConditionalJump) {
  const std::string source = ReadText(std::string(Q7_PROGRAMS_DIR) + "/std_8086.q7");
  ASSERT_EQ(source.rfind("{$3-}", 0), 0u) << "std_8086.q7 must start with {$3-}";
  const auto for8086 = Decode16(Compile("for8086", source), 0x100);
  EXPECT_EQ(Not8086(for8086), "");

  std::string for386 = source;
  for386.replace(0, 5, "{$3+}");
  size_t nearJumps = 0;
  for (const auto& instruction : Decode16(Compile("for386", for386), 0x100)) {
    if (IsNearConditionalJump386(instruction)) ++nearJumps;
  }
  EXPECT_GT(nearJumps, 0u) << "the bodies no longer need far jumps: the test shows nothing";
}

}  // namespace
}  // namespace q7::test
