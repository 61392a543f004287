/*
 * Frames, checks and escapes the packets of the gdb remote protocol, and converts between numbers
 * or bytes and their hex text. Input is gathered in a buffer that Receive and Interrupted both
 * consume, so an interrupt byte seen by either sets the same flag. Receive answers with
 * acknowledgements and resends the last packet on request, while Send keeps that packet for it.
 * Once reading or writing fails, the channel counts as ended and Fill reads no more.
 */
#include "dosrun/gdb_packets.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dosrun::gdb {
namespace {

constexpr uint8_t kInterruptByte = 0x03;
constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// False means either that nothing is waiting or that the stream has ended; only ended_ tells the
// two apart. Without `wait`, a poll with no timeout keeps the read from blocking.
bool PacketChannel::Fill(bool wait) {
  if (ended_) return false;
  if (!wait) {
    pollfd ready{in_, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return false;
  }
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(in_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    // Consumed bytes are dropped before new ones are added, so the buffer does not grow over a
    // long session.
    pending_.erase(0, next_);
    next_ = 0;
    pending_.append(chunk, static_cast<size_t>(got));
    return true;
  }
}

std::optional<uint8_t> PacketChannel::NextByte() {
  if (next_ == pending_.size() && !Fill(true)) return std::nullopt;
  return static_cast<uint8_t>(pending_[next_++]);
}

// Reports an interrupt once and clears it, including one that Receive met while it looked for a
// packet.
bool PacketChannel::Interrupted() {
  // Only what stands before the next packet counts; a packet waits for Receive.
  while (next_ < pending_.size() || Fill(false)) {
    uint8_t byte = static_cast<uint8_t>(pending_[next_]);
    if (byte == '$') break;
    ++next_;
    if (byte == kInterruptByte) interrupted_ = true;
  }
  bool was = interrupted_;
  interrupted_ = false;
  return was;
}

std::optional<std::string> PacketChannel::Receive() {
  for (;;) {
    std::optional<uint8_t> byte = NextByte();
    if (!byte) return std::nullopt;
    if (*byte == kInterruptByte) {
      interrupted_ = true;
      continue;
    }
    // A resend needs a kept packet; Send keeps one only while acknowledgements are on.
    if (*byte == '-' && !lastSent_.empty()) {
      WriteAll(lastSent_);
      continue;
    }
    if (*byte != '$') continue;  // "+" and noise between packets
    std::string raw;
    uint8_t sum = 0;
    for (;;) {
      byte = NextByte();
      if (!byte) return std::nullopt;
      if (*byte == '#') break;
      raw.push_back(static_cast<char>(*byte));
      sum = static_cast<uint8_t>(sum + *byte);
    }
    std::optional<uint8_t> high = NextByte(), low = NextByte();
    if (!high || !low) return std::nullopt;
    const int h = HexValue(static_cast<char>(*high)), l = HexValue(static_cast<char>(*low));
    // The sum covers the bytes as they travelled, before unescaping. A packet that fails is
    // dropped, and "-" asks the client to send it again.
    if (h < 0 || l < 0 || ((h << 4) | l) != sum) {
      if (acknowledge_) WriteAll("-");
      continue;
    }
    if (acknowledge_) WriteAll("+");
    std::string payload;
    for (size_t i = 0; i < raw.size(); ++i) {
      // The bytes 7Dh 03h become 23h, the character '#'. A '}' at the very end has nothing to
      // escape and is kept.
      if (raw[i] == '}' && i + 1 < raw.size()) payload.push_back(static_cast<char>(raw[++i] ^ 0x20));
      else payload.push_back(raw[i]);
    }
    return payload;
  }
}

// The payload OK travels as $OK#9a, since 4Fh + 4Bh is 9Ah. The sum is kept modulo 256 and
// includes the escape characters, just as Receive counts them.
void PacketChannel::Send(std::string_view payload) {
  std::string packet = "$";
  uint8_t sum = 0;
  for (char c : payload) {
    // The framing characters travel escaped.
    if (c == '$' || c == '#' || c == '}' || c == '*') {
      packet.push_back('}');
      sum = static_cast<uint8_t>(sum + '}');
      c = static_cast<char>(c ^ 0x20);
    }
    packet.push_back(c);
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  }
  packet.push_back('#');
  packet.push_back(kHexDigits[sum >> 4]);
  packet.push_back(kHexDigits[sum & 0xF]);
  if (acknowledge_) lastSent_ = packet;
  WriteAll(packet);
}

void PacketChannel::WriteAll(std::string_view bytes) {
  struct stat info {};
  // On a socket that the client has closed, a plain write would raise SIGPIPE and could end the
  // process; MSG_NOSIGNAL turns that into an error. The flag works only with send, so pipes and
  // terminals use write.
  const bool socket = ::fstat(out_, &info) == 0 && S_ISSOCK(info.st_mode);
  while (!bytes.empty()) {
    ssize_t written = socket ? ::send(out_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                             : ::write(out_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ended_ = true;  // the client is gone; Receive says so
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    text.push_back(kHexDigits[b >> 4]);
    text.push_back(kHexDigits[b & 0xF]);
  }
  return text;
}

// The lowest byte comes first: 1234h in two bytes gives "3412". The test for i < 4 also avoids a
// shift by 32 bits or more, which is undefined.
std::string HexWordLE(uint32_t value, int bytes) {
  std::vector<uint8_t> little;
  // Registers wider than 32 bits (x87, SSE) are zero above the value.
  for (int i = 0; i < bytes; ++i) little.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
  return HexBytes(little);
}

std::optional<uint32_t> ParseHexNumber(std::string_view text) {
  // Eight hex digits fill 32 bits exactly, so the shifts below cannot lose a digit.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

// One bad digit or an odd length rejects the whole text; empty text gives an empty list, not a
// failure.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int h = HexValue(text[i]), l = HexValue(text[i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>((h << 4) | l));
  }
  return bytes;
}

}  // namespace dosrun::gdb
