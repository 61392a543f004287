#include "diagnostics/mark_resolver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_files.h"

namespace q7 {
namespace {

struct MarkCase {
  std::size_t offset;
  uint32_t line;
  uint32_t column;
  std::string lineText;
};

// One resolver answers every mark of a file from the line starts it read
// once: the first line, a line after a CR LF, the mark on a line end, a
// carriage return before the mark kept, the last line without a line end,
// the end of the file, and an end-of-text byte ending the shown line.
TEST(MarkResolver, FindsLineColumnAndTextOfEachMark) {
  platform::MemoryFiles files;
  const std::string text = "MODULE m\r\nSUB main\n\tx\ry;\nRET\x1A tail\nEND";
  const std::string file = "m.q7";
  files.Set(file, text);
  const MarkCase cases[] = {
      {0, 1, 1, "MODULE m"},
      {7, 1, 8, "MODULE m"},
      {8, 1, 9, "MODULE m"},      // on the carriage return
      {10, 2, 1, "SUB main"},
      {18, 2, 9, "SUB main"},     // on the line feed
      {19, 3, 1, "\tx"},          // the carriage return after x ends the text shown
      {22, 3, 4, "\tx\ry;"},      // a mark after it shows it
      {25, 4, 1, "RET"},
      {30, 4, 6, "RET\x1A tail"},
      {35, 5, 1, "END"},
      {text.size(), 5, 4, "END"},
  };
  MarkResolver resolver(files);
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.offset);
    auto spot = resolver.Resolve(SourceMark{file, c.offset});
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->file, file);
    EXPECT_EQ(spot->line, c.line);
    EXPECT_EQ(spot->column, c.column);
    EXPECT_EQ(spot->lineText, c.lineText);
  }
  EXPECT_FALSE(resolver.Resolve(SourceMark{file, text.size() + 1}));
  EXPECT_FALSE(resolver.Resolve(SourceMark{"none.q7", 0}));
}

// A line longer than what is read at once is shown whole.
TEST(MarkResolver, ShowsALongLineWhole) {
  platform::MemoryFiles files;
  const std::string longLine(10000, 'a');
  files.Set("long.q7", "x\n" + longLine + "\ny");
  auto spot = MarkResolver(files).Resolve(SourceMark{"long.q7", 2 + 9000});
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->line, 2u);
  EXPECT_EQ(spot->column, 9001u);
  EXPECT_EQ(spot->lineText, longLine);
}

}  // namespace
}  // namespace q7
