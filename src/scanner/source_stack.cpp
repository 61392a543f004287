#include "scanner/source_stack.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace q7 {

SourceStack::~SourceStack() {
  // One file at a time: however deep the uses, no recursion.
  while (Pop()) {
  }
}

std::optional<SourcePosition> SourceStack::Position() const {
  if (!top_) return std::nullopt;
  return SourcePosition{top_->Name, top_->Line, top_->Column};
}

std::optional<SourceMark> SourceStack::Mark() const {
  if (!top_) return std::nullopt;
  return SourceMark{top_->Name, top_->TokenStart};
}

std::optional<SourceMark> SourceStack::MarkAt(std::size_t offset) const {
  if (!top_) return std::nullopt;
  return SourceMark{top_->Name, offset};
}

void SourceStack::Push(std::unique_ptr<SourceFile> file) {
  file->Previous = std::move(top_);
  top_ = std::move(file);
}

bool SourceStack::Pop() {
  if (!top_) return false;
  top_ = std::move(top_->Previous);
  return true;
}

namespace {

// The largest piece of a file read at once: a long file passes through it.
constexpr std::size_t kLargestPiece = 256 * 1024;

}  // namespace

void SourceFile::Finish() {
  ReadPos = Text.size();
  Rest.reset();
}

bool SourceFile::ReadOn() {
  if (!Rest) return false;
  PieceStart += Text.size();
  const std::size_t room = std::min(kLargestPiece, Rest->SizeAtOpen() + 1);
  auto n = Rest->Read(Text.Prepare(room), room);
  ReadFailed = !n;
  const std::size_t got = n.value_or(0);
  // A regular file gives less than asked only at its end; closing it then
  // keeps no file open while the sources it uses are compiled.
  if (got < room) Rest.reset();
  Text.Shrink(got);
  ReadPos = 0;
  const void* mark = std::memchr(Text.data(), EndOfInput, Text.size());
  EndMarkPos = mark ? static_cast<std::size_t>(static_cast<const uint8_t*>(mark) - Text.data()) : Text.size();
  return got > 0;
}

}  // namespace q7
