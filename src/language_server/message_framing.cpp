/*
 * Cuts the client's byte stream into messages. Next runs a small state machine over the pending
 * bytes: TakeHeader looks for the blank line and reads the length, TakeContent waits for that many
 * bytes or drops them when they exceed the limit, and Fill reads more whenever the current step
 * lacks bytes. The phase, the remaining count and the pending bytes stay in the reader between
 * calls, so a wait that runs out in the middle of a message can be resumed, and bytes past one
 * message begin the next. FrameContent puts the same kind of header on outgoing messages.
 */
#include "language_server/message_framing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>

namespace q7::language_server {
namespace {

// Longer headers are not from a client that means well; they are skipped.
constexpr size_t kMaxHeader = 8192;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The Content-Length of a header block, lines ended by "\r\n" or "\n".
std::optional<size_t> ContentLength(std::string_view header) {
  // When the field appears twice the last value counts, but one that cannot be parsed spoils the
  // whole header.
  std::optional<size_t> length;
  while (!header.empty()) {
    const size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!SameLetters(Trim(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    size_t parsed = 0;
    const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The whole value must be digits: "12x" stops at the x, and a number too large for size_t sets
    // ec.
    if (ec != std::errc() || rest != value.data() + value.size() || value.empty()) return std::nullopt;
    length = parsed;
  }
  return length;
}

// Where the blank line after a header ends, and where the header itself ends.
std::optional<std::pair<size_t, size_t>> HeaderEnd(const std::string& bytes) {
  // In "Content-Length: 5\r\n\r\nhello" the first line feed is at 18, so the header ends at 19 and
  // the content starts at 21.
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    size_t next = at + 1;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    if (next < bytes.size() && bytes[next] == '\n') return std::pair{at + 1, next + 1};
  }
  return std::nullopt;
}

}  // namespace

bool FrameReader::Fill(std::optional<std::chrono::steady_clock::time_point> deadline, bool& closed) {
  std::optional<std::chrono::milliseconds> wait;
  if (deadline) {
    // A deadline already past gives 0, which takes what is there without waiting.
    wait = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      *deadline - std::chrono::steady_clock::now()));
  }
  std::array<char, 65536> chunk;
  const ReadOutcome got = input_.Read(chunk, wait);
  if (got.kind == ReadOutcome::Closed) closed = true;
  if (got.kind != ReadOutcome::Data) return false;
  pending_.append(chunk.data(), got.count);
  return true;
}

std::optional<Frame> FrameReader::TakeHeader() {
  const auto end = HeaderEnd(pending_);
  if (!end) {
    // A header that never ends is dropped but for its last bytes, which
    // may begin the blank line.
    if (pending_.size() > kMaxHeader) pending_.erase(0, pending_.size() - 3);
    return std::nullopt;
  }
  const std::optional<size_t> length = ContentLength(std::string_view(pending_).substr(0, end->first));
  // Taken off before the length is judged, so a bad header is not met again.
  pending_.erase(0, end->second);
  if (!length) return Frame{Frame::BadHeader, {}, "the message header has no valid Content-Length"};
  remaining_ = *length;
  phase_ = *length > maxContent_ ? Phase::Skip : Phase::Content;
  if (phase_ == Phase::Skip) {
    announced_ = "the message of " + std::to_string(*length) + " bytes is longer than the limit of " +
                 std::to_string(maxContent_) + " bytes";
  }
  return TakeContent();
}

std::optional<Frame> FrameReader::TakeContent() {
  if (phase_ == Phase::Skip) {
    const size_t dropped = std::min(remaining_, pending_.size());
    pending_.erase(0, dropped);
    remaining_ -= dropped;
    // With 250 bytes announced and 60 pending, 190 remain and the phase stays Skip for the next
    // bytes.
    if (remaining_ > 0) return std::nullopt;
    phase_ = Phase::Header;
    return Frame{Frame::TooLarge, {}, std::move(announced_)};
  }
  if (pending_.size() < remaining_) return std::nullopt;
  Frame frame{Frame::Message, pending_.substr(0, remaining_), {}};
  pending_.erase(0, remaining_);
  phase_ = Phase::Header;
  return frame;
}

Frame FrameReader::Next(std::optional<std::chrono::milliseconds> wait) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // Fixed once, so that a client sending a few bytes at a time does not stretch the wait.
  if (wait) deadline = std::chrono::steady_clock::now() + *wait;
  for (;;) {
    // Each step either returns a frame or needs more bytes than there are.
    std::optional<Frame> frame = phase_ == Phase::Header ? TakeHeader() : TakeContent();
    if (frame) return std::move(*frame);
    bool closed = false;
    // A message cut short by the closing is not handed out.
    if (!Fill(deadline, closed)) return Frame{closed ? Frame::Closed : Frame::TimedOut, {}, {}};
  }
}

std::string FrameContent(std::string_view content) {
  std::string framed = "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n";
  framed.append(content);
  return framed;
}

}  // namespace q7::language_server
