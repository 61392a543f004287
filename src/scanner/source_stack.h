#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reader.h"
#include "platform/heap_meter.h"

namespace q7 {

struct Context;

inline constexpr char EndOfInput = 0x1A;

// One open source file; the stack is the chain through Previous.
struct SourceFile {
  std::string Name;  // as passed to OpenSource
  char LookAhead = EndOfInput;
  uint16_t Line = 1;
  uint16_t Column = 0;
  bool UngetPending = false;
  uint16_t DirectiveDepth = 0;  // directive lists open inside one another (never across files)
  std::vector<uint8_t> text;  // the piece of the file read last (all of a short file)
  std::size_t readPos = 0;    // in text: the next byte after LookAhead
  std::size_t endMarkPos = 0;  // in text: the first 1Ah, else its size
  std::optional<platform::FileReader> rest;  // while more of the file may follow
  bool readFailed = false;
  std::unique_ptr<SourceFile> Previous;
  std::unique_ptr<HeldBytes> held;

  // Nothing left after LookAhead: physical end, or a 1Ah byte next. Reads
  // the next piece of the file when the last one is used up.
  bool AtEnd() { return (readPos >= text.size() && !ReadOn()) || text[readPos] == 0x1A; }
  // Nothing more is taken from the file.
  void Finish();
  // Replaces the used-up piece by the next one; false at the end of the file.
  bool ReadOn();
};

// Opens and pushes the file; "can'nt open text" at the includer's position
// (none for the main file) when it cannot be opened.
void OpenSource(Context& ctx, const std::string& name);
// Pops the top file; "file not open" on an empty stack.
void CloseSource(Context& ctx);
// Consumes and returns the look-ahead character.
char NextChar(Context& ctx);
// Takes characters up to and including the next stop character, counting
// lines and columns as NextChar does, and returns true; stops short, with
// false, where NextChar has to take over: before an end of input or a stop
// that is the file's last character.
bool SkipPast(Context& ctx, char stop);
// Takes the look-ahead and the characters after it in the piece in memory
// while the next one is in the run, except the last of them, which becomes
// the look-ahead for NextChar to take; counts lines and columns as NextChar
// does. Returns the characters taken (none when there is nothing to gain).
// The look-ahead must be in the run; 1Ah must not be.
std::string_view TakeRun(Context& ctx, const std::array<bool, 256>& inRun);
char CaseFold(const Context& ctx, char c);
void UngetToken(Context& ctx);

}  // namespace q7
