// The message framing and the document edits, on inputs cut at every
// place a pipe may cut them.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "language_server/document_store.h"
#include "language_server/message_framing.h"

namespace q7::language_server {
namespace {

// Hands out the bytes in the given pieces, then reports the end.
class PiecewiseInput : public InputChannel {
 public:
  explicit PiecewiseInput(std::vector<std::string> pieces) : pieces_(pieces.begin(), pieces.end()) {}
  ReadOutcome Read(std::span<char> into, std::optional<std::chrono::milliseconds>) override {
    if (pieces_.empty()) return {ReadOutcome::Closed};
    std::string& piece = pieces_.front();
    const size_t count = std::min(into.size(), piece.size());
    std::copy_n(piece.data(), count, into.data());
    piece.erase(0, count);
    if (piece.empty()) pieces_.pop_front();
    return {ReadOutcome::Data, count};
  }

 private:
  std::deque<std::string> pieces_;
};

// What a reader makes of a stream: "M:body" for a message, "T" too large, "H" bad header.
std::vector<std::string> FramesOf(std::vector<std::string> pieces, size_t limit = 100) {
  PiecewiseInput input(std::move(pieces));
  FrameReader reader(input, limit);
  std::vector<std::string> frames;
  for (;;) {
    const Frame frame = reader.Next(std::nullopt);
    switch (frame.kind) {
      case Frame::Message: frames.push_back("M:" + frame.body); break;
      case Frame::TooLarge: frames.push_back("T"); break;
      case Frame::BadHeader: frames.push_back("H"); break;
      case Frame::TimedOut: frames.push_back("timed out"); return frames;
      case Frame::Closed: return frames;
    }
  }
}

TEST(FrameReader, TakesMessagesHoweverTheyAreCut) {
  const std::string stream = "Content-Length: 2\r\n\r\n{}Content-Type: x\r\ncontent-length:3\r\n\r\nabc";
  const std::vector<std::string> expected{"M:{}", "M:abc"};
  // Every cut into two pieces, and one byte at a time.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    EXPECT_EQ(FramesOf({stream.substr(0, cut), stream.substr(cut)}), expected) << "cut at " << cut;
  }
  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(FramesOf(bytes), expected);
}

TEST(FrameReader, SkipsWhatItCannotTakeAndGoesOn) {
  const std::string next = "Content-Length: 1\r\n\r\nx";
  const struct {
    std::string stream;
    std::vector<std::string> frames;
  } cases[] = {
      {"Content-Length: 101\r\n\r\n" + std::string(101, 'y') + next, {"T", "M:x"}},
      {"Content-Length: 100\r\n\r\n" + std::string(100, 'y') + next, {"M:" + std::string(100, 'y'), "M:x"}},
      {"Content-Length: -1\r\n\r\n" + next, {"H", "M:x"}},
      {"Content-Length: 1x\r\n\r\n" + next, {"H", "M:x"}},
      {"\r\n\r\n" + next, {"H", "M:x"}},
      {"Content-Length: 1\n\nz" + next, {"M:z", "M:x"}},  // bare line feeds end a header too
      {std::string(20000, 'z') + "\r\n\r\n" + next, {"H", "M:x"}},
      {"Content-Length: 5\r\n\r\nab", {}},  // the client went away in the middle
  };
  for (const auto& c : cases) EXPECT_EQ(FramesOf({c.stream}), c.frames) << c.stream.substr(0, 40);
}

TEST(DocumentStore, AppliesEditsInUtf16Units) {
  DocumentStore store;
  // "é" is two bytes and one unit, the clef four bytes and two units.
  store.Open("/a.q7", "ab\n\xC3\xA9\xF0\x9D\x84\x9Ex\r\nend", 1);
  const struct {
    TextPosition from, to;
    std::string text, result;
  } cases[] = {
      {{1, 3}, {1, 4}, "y", "ab\n\xC3\xA9\xF0\x9D\x84\x9Ey\r\nend"},
      {{1, 1}, {1, 3}, "", "ab\n\xC3\xA9y\r\nend"},
      {{0, 2}, {1, 0}, "", "ab\xC3\xA9y\r\nend"},
      {{0, 99}, {0, 99}, "!", "ab\xC3\xA9y!\r\nend"},  // past the end of a line: at its end
      {{9, 0}, {9, 0}, ";", "ab\xC3\xA9y!\r\nend;"},    // past the last line: at the end of the text
  };
  long version = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(store.Change("/a.q7", {{std::pair{c.from, c.to}, c.text}}, ++version));
    EXPECT_EQ(store.Find("/a.q7")->text, c.result);
  }
  EXPECT_EQ(store.Find("/a.q7")->version, version);
  EXPECT_FALSE(store.Change("/b.q7", {{std::nullopt, "x"}}, 1));
  store.Close("/a.q7");
  EXPECT_EQ(store.Find("/a.q7"), nullptr);
}

TEST(LineIndex, CountsColumnsInUtf16Units) {
  const std::string text = "\xC3\xA9\xF0\x9D\x84\x9E" "ab\r\n";
  const LineIndex lines(text);
  EXPECT_EQ(lines.PositionOf(text, 0, 2), (TextPosition{0, 1}));
  EXPECT_EQ(lines.PositionOf(text, 0, 6), (TextPosition{0, 3}));
  EXPECT_EQ(lines.PositionOf(text, 0, 8), (TextPosition{0, 5}));
  EXPECT_EQ(lines.Line(text, 0), std::string_view(text).substr(0, 8));
  EXPECT_EQ(lines.LineCount(), 2u);
}

}  // namespace
}  // namespace q7::language_server
