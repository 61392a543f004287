#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosrun::gdb {

// The framing of the remote serial protocol over a pair of descriptors:
// "$payload#xx" packets with a two-digit checksum, "+" and "-" as
// acknowledgements until the client turns them off, and the lone byte 03h
// with which the client interrupts a running program.
class PacketChannel {
 public:
  PacketChannel(int in, int out) : in_(in), out_(out) {}

  // Waits for the next packet and returns its payload, unescaped; nothing
  // when the client hung up. A 03h byte read meanwhile is remembered.
  std::optional<std::string> Receive();
  // True when the client sent 03h since the last call; looks without waiting.
  bool Interrupted();
  // Sends one packet; a client that hung up is noticed at the next Receive.
  void Send(std::string_view payload);
  void StopAcknowledging() { acknowledge_ = false; }
  // True once the client closed its end (seen by Receive or Interrupted).
  bool HungUp() const { return ended_ && next_ == pending_.size(); }

 private:
  // The next byte, waiting for it; nothing at the end.
  std::optional<uint8_t> NextByte();
  bool Fill(bool wait);
  void WriteAll(std::string_view bytes);

  int in_;
  int out_;
  bool acknowledge_ = true;
  bool interrupted_ = false;
  bool ended_ = false;
  std::string pending_;
  size_t next_ = 0;
  std::string lastSent_;  // sent again when the client answers "-"
};

// Hex as the protocol writes numbers and bytes: lower case, bytes in memory order.
std::string HexBytes(const std::vector<uint8_t>& bytes);
std::string HexWordLE(uint32_t value, int bytes);  // a register: little-endian bytes
// The whole text as a hex number; nothing when it is empty, not hex or too large.
std::optional<uint32_t> ParseHexNumber(std::string_view text);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);

}  // namespace dosrun::gdb
