/*
 * Drops the CR of each CR LF by means of one flag per output stream, set while the last CR seen
 * has not reached the host. Reads and Flush settle both flags before they go to the host, so
 * pending output comes first.
 */
#include "dosrun/unix_line_ends.h"

namespace dosrun {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kHeld[] = {kCarriageReturn};

size_t IndexOf(Stream stream) { return stream == Stream::Out ? 0 : 1; }

}  // namespace

std::optional<uint8_t> UnixLineEnds::ReadByte() {
  ReleaseHeldCarriageReturns();
  return host_.ReadByte();
}

std::optional<uint8_t> UnixLineEnds::PeekByte() {
  ReleaseHeldCarriageReturns();
  return host_.PeekByte();
}

size_t UnixLineEnds::ReadBlock(std::span<uint8_t> buffer) {
  ReleaseHeldCarriageReturns();
  return host_.ReadBlock(buffer);
}

void UnixLineEnds::Write(Stream stream, std::span<const uint8_t> bytes) {
  bool& held = heldCarriageReturn_[IndexOf(stream)];
  converted_.clear();
  for (uint8_t byte : bytes) {
    // CR CR LF comes out as CR LF: the second CR releases the first, and the LF replaces the
    // second.
    if (held && byte != kLineFeed) converted_.push_back(kCarriageReturn);
    held = byte == kCarriageReturn;
    if (!held) converted_.push_back(byte);
  }
  // A write of a lone CR leaves nothing to send yet.
  if (!converted_.empty()) host_.Write(stream, converted_);
}

void UnixLineEnds::Flush() {
  ReleaseHeldCarriageReturns();
  host_.Flush();
}

void UnixLineEnds::ReleaseHeldCarriageReturns() {
  for (Stream stream : {Stream::Out, Stream::Err}) {
    bool& held = heldCarriageReturn_[IndexOf(stream)];
    if (!held) continue;
    held = false;
    host_.Write(stream, kHeld);
  }
}

}  // namespace dosrun
