/*
 * Stands in for a real console in tests: reads consume a fixed string through one shared position,
 * and writes are appended to a string per stream that the test inspects afterwards.
 */
#pragma once
#include <string>

#include "dosrun/console.h"

namespace dosrun::test {

// A console on strings: input given up front, output collected per stream.
class StringConsole : public Console {
 public:
  explicit StringConsole(std::string input, bool inputIsTerminal = false)
      : input_(std::move(input)), inputIsTerminal_(inputIsTerminal) {}

  std::optional<uint8_t> ReadByte() override {
    // The end of input is reported again on each later call, since the position stays at the end.
    if (next_ == input_.size()) return std::nullopt;
    return static_cast<uint8_t>(input_[next_++]);
  }
  std::optional<uint8_t> PeekByte() override {
    if (next_ == input_.size()) return std::nullopt;
    return static_cast<uint8_t>(input_[next_]);
  }
  bool InputReady() override { return next_ < input_.size(); }
  // Returns fewer bytes than asked for when the input runs out, and 0 once it is used up.
  size_t ReadBlock(std::span<uint8_t> buffer) override {
    size_t count = 0;
    while (count < buffer.size() && next_ < input_.size()) {
      buffer[count++] = static_cast<uint8_t>(input_[next_++]);
    }
    return count;
  }
  void Write(Stream stream, std::span<const uint8_t> bytes) override {
    (stream == Stream::Out ? out : err).append(bytes.begin(), bytes.end());
  }
  bool InputIsTerminal() const override { return inputIsTerminal_; }
  bool OutputIsTerminal(Stream) const override { return false; }

  std::string out;
  std::string err;

 private:
  std::string input_;
  size_t next_ = 0;
  bool inputIsTerminal_;
};

}  // namespace dosrun::test
