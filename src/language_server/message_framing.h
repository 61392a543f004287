#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "language_server/input_channel.h"

namespace q7::language_server {

// One framed message read from the client, or why there is none.
struct Frame {
  enum Kind {
    Message,    // body holds the content
    TooLarge,   // the announced content was longer than the limit; it was skipped
    BadHeader,  // no usable Content-Length; the header was skipped up to its blank line
    TimedOut,   // nothing complete arrived in the wait
    Closed,     // the client closed its end
  } kind;
  std::string body;
  std::string problem;  // for TooLarge and BadHeader, said to the client
};

// Reads "Content-Length: N\r\n...\r\n\r\n" then N bytes of content, as
// many messages as the client sends. A header that cannot be read is
// skipped to its end, an oversized content is read past without keeping
// it, so one bad message costs one error reply and the next one is read
// as usual.
class FrameReader {
 public:
  FrameReader(InputChannel& input, size_t maxContent) : input_(input), maxContent_(maxContent) {}

  // Waits at most `wait` (nothing: as long as it takes) for the next frame.
  Frame Next(std::optional<std::chrono::milliseconds> wait);

 private:
  enum class Phase { Header, Content, Skip };
  bool Fill(std::optional<std::chrono::steady_clock::time_point> deadline, bool& closed);
  std::optional<Frame> TakeHeader();
  std::optional<Frame> TakeContent();

  InputChannel& input_;
  size_t maxContent_;
  std::string pending_;    // bytes read and not yet taken
  Phase phase_ = Phase::Header;
  size_t remaining_ = 0;   // bytes of content still to come
  std::string announced_;  // the problem of a content being skipped
};

// The frame around a message for the client.
std::string FrameContent(std::string_view content);

}  // namespace q7::language_server
