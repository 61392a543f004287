#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/report.h"
#include "platform/file_provider.h"
#include "platform/files.h"
#include "platform/heap_meter.h"
#include "platform/piece_buffer.h"

namespace q7 {

// What the reader yields at the end of a text and for ever after it.
inline constexpr char EndOfInput = static_cast<char>(platform::kEndOfText);

// One open source file; the stack is the chain through Previous.
struct SourceFile {
  static constexpr std::size_t kMeteredSize = 144;
  std::string Name;  // as passed to OpenSource
  char LookAhead = EndOfInput;
  uint16_t Line = 1;
  uint16_t Column = 0;
  bool UngetPending = false;
  uint16_t DirectiveDepth = 0;  // directive lists open inside one another (never across files)
  platform::PieceBuffer Text;   // the piece of the file read last (all of a short file)
  std::size_t ReadPos = 0;      // in Text: the next byte after LookAhead
  std::size_t EndMarkPos = 0;   // in Text: the first end-of-Text byte, else its size
  std::unique_ptr<platform::OpenFile> Rest;  // while more of the file may follow
  bool ReadFailed = false;
  std::size_t PieceStart = 0;  // the file offset of Text[0]
  std::size_t TokenStart = 0;  // the file offset of the current token
  std::size_t PreviousTokenStart = 0;  // and of the one before it
  std::unique_ptr<SourceFile> Previous;
  std::unique_ptr<HeldBytes> Held;

  // Nothing left after LookAhead: physical end, or an end-of-Text byte next.
  // Reads the next piece of the file when the last one is used up.
  bool AtEnd() {
    return (ReadPos >= Text.size() && !ReadOn()) || Text[ReadPos] == static_cast<uint8_t>(EndOfInput);
  }
  // Makes next the look-ahead, counting lines and columns; returns the
  // look-ahead it replaces.
  char ShiftLookAhead(char next) {
    const char previous = LookAhead;
    LookAhead = next;
    if (next == '\n') {
      Line = static_cast<uint16_t>(Line + 1);
      Column = 0;
    }
    Column = static_cast<uint16_t>(Column + 1);
    return previous;
  }
  // The character that many characters after the look-ahead lies in the
  // loaded piece; the caller knows it is there.
  char LookAheadAfter(std::size_t count) const { return static_cast<char>(Text[ReadPos - 1 + count]); }
  // Nothing more is taken from the file.
  void Finish();
  // Replaces the used-up piece by the next one; false at the end of the file.
  bool ReadOn();
  // The file offset of the look-ahead (of the last character at the end).
  std::size_t LookAheadOffset() const { return ReadPos + PieceStart == 0 ? 0 : PieceStart + ReadPos - 1; }
};

// The open source files, the newest on top; the position of every report.
class SourceStack final : public PositionProvider {
 public:
  SourceStack() = default;
  ~SourceStack();
  SourceStack(const SourceStack&) = delete;
  SourceStack& operator=(const SourceStack&) = delete;

  std::optional<SourcePosition> Position() const override;
  std::optional<SourceMark> Mark() const override;
  // A mark at the given file offset of the top file; nothing when none is open.
  std::optional<SourceMark> MarkAt(std::size_t offset) const;
  SourceFile* Top() const { return top_.get(); }
  void Push(std::unique_ptr<SourceFile> file);
  // False on an empty stack.
  bool Pop();

 private:
  std::unique_ptr<SourceFile> top_;
};

}  // namespace q7
