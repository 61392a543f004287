#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "platform/files.h"
#include "platform/heap_meter.h"

namespace q7 {

// What the reader yields at the end of a text and for ever after it.
inline constexpr char EndOfInput = static_cast<char>(platform::kEndOfText);

// Where the current token of a file begins: offsets into its text, 1-based line.
struct TokenStart {
  std::size_t Offset = 0;
  std::size_t LineStart = 0;
  uint32_t Line = 1;
};

// One open source file; the stack is the chain through Previous.
struct SourceFile {
  std::string Name;  // as passed to OpenSource
  char LookAhead = EndOfInput;
  uint16_t Line = 1;
  uint16_t Column = 0;
  bool UngetPending = false;
  uint16_t DirectiveDepth = 0;  // directive lists open inside one another (never across files)
  std::vector<uint8_t> text;  // the whole file
  std::size_t readPos = 0;    // next byte after LookAhead
  // Exact positions beside the classic Line and Column, which run one
  // character ahead: the look-ahead's offset, the start and number of its line.
  std::size_t lookAheadPos = 0;
  std::size_t lineStartPos = 0;
  uint32_t lookAheadLine = 1;
  TokenStart tokenStart;
  std::unique_ptr<SourceFile> Previous;
  std::unique_ptr<HeldBytes> held;

  // Nothing left after LookAhead: physical end, or an end-of-text byte next.
  bool AtEnd() const { return readPos >= text.size() || text[readPos] == static_cast<uint8_t>(EndOfInput); }
};

// Where the given token of the file starts, with the text of its line.
SourceSpot SpotOf(const SourceFile& file, const TokenStart& start);

// The open source files, the newest on top; the position of every report.
class SourceStack final : public PositionProvider {
 public:
  SourceStack() = default;
  ~SourceStack();
  SourceStack(const SourceStack&) = delete;
  SourceStack& operator=(const SourceStack&) = delete;

  std::optional<SourcePosition> Position() const override;
  std::optional<SourceSpot> Spot() const override;
  // Where an earlier token of the top file starts; nothing on an empty stack.
  std::optional<SourceSpot> SpotAt(const TokenStart& start) const;
  SourceFile* Top() const { return top_.get(); }
  void Push(std::unique_ptr<SourceFile> file);
  // False on an empty stack.
  bool Pop();

 private:
  std::unique_ptr<SourceFile> top_;
};

}  // namespace q7
