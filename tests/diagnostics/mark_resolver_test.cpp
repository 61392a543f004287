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

// Of a long line only a window around the mark is read: from well before
// it to well after it, or to the line's end or start when nearer.
TEST(MarkResolver, ShowsAWindowOfALongLine) {
  platform::MemoryFiles files;
  std::string longLine;
  for (int i = 0; i < 10000; ++i) longLine += static_cast<char>('a' + i % 26);
  files.Set("long.q7", "x\n" + longLine + "\ny");
  MarkResolver resolver(files);
  struct Window {
    std::size_t column;  // of the mark, 1-based
    std::size_t first;   // the column the text starts at
    std::size_t size;
    bool cut;
  };
  for (const Window& w : {Window{9001, 9001 - kShownBeforeColumn, kShownBeforeColumn + kShownFromColumn, true},
                          Window{10, 1, 9 + kShownFromColumn, true}, Window{9950, 9950 - kShownBeforeColumn, 211, false}}) {
    SCOPED_TRACE(w.column);
    auto spot = resolver.Resolve(SourceMark{"long.q7", 2 + w.column - 1});
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->line, 2u);
    EXPECT_EQ(spot->column, w.column);
    EXPECT_EQ(spot->textColumn, w.first);
    EXPECT_EQ(spot->lineText, longLine.substr(w.first - 1, w.size));
    EXPECT_EQ(spot->textCut, w.cut);
  }
}

}  // namespace
}  // namespace q7
