#include "page_console.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace {

// Enough to keep the messages to the page few, small enough that a stop
// loses little.
constexpr size_t kPieceSize = 4096;

}  // namespace

// Hands one piece of output to the page's script (stream 1 or 2).
EM_JS(void, q7_write_output, (int stream, const uint8_t* bytes, size_t size), {
  Module["onOutput"](stream, HEAPU8.slice(bytes, bytes + size));
});

PageConsole::~PageConsole() { Flush(); }

std::optional<uint8_t> PageConsole::ReadByte() {
  if (next_ == input_.size()) return std::nullopt;
  return input_[next_++];
}

std::optional<uint8_t> PageConsole::PeekByte() {
  if (next_ == input_.size()) return std::nullopt;
  return input_[next_];
}

size_t PageConsole::ReadBlock(std::span<uint8_t> buffer) {
  const size_t count = std::min(buffer.size(), input_.size() - next_);
  std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer.begin());
  next_ += count;
  return count;
}

void PageConsole::Write(dosrun::Stream stream, std::span<const uint8_t> bytes) {
  if (stream != pendingStream_) Flush();
  pendingStream_ = stream;
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  if (pending_.size() >= kPieceSize) Flush();
}

void PageConsole::Flush() {
  if (pending_.empty()) return;
  q7_write_output(pendingStream_ == dosrun::Stream::Out ? 1 : 2, pending_.data(), pending_.size());
  pending_.clear();
}
