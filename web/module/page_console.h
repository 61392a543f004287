#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dosrun/console.h"

// A program's standard streams in the page: its input is the text of the
// input box, and what it writes goes to the page as it is written, in
// pieces, so that a run the page stops has shown its output so far. Neither
// side is a terminal, as with dosrun's input and output redirected.
class PageConsole : public dosrun::Console {
 public:
  explicit PageConsole(std::vector<uint8_t> input) : input_(std::move(input)) {}
  ~PageConsole() override;

  std::optional<uint8_t> ReadByte() override;
  std::optional<uint8_t> PeekByte() override;
  bool InputReady() override { return next_ < input_.size(); }
  size_t ReadBlock(std::span<uint8_t> buffer) override;
  void Write(dosrun::Stream stream, std::span<const uint8_t> bytes) override;
  void Flush() override;
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal(dosrun::Stream) const override { return false; }

 private:
  std::vector<uint8_t> input_;
  size_t next_ = 0;
  dosrun::Stream pendingStream_ = dosrun::Stream::Out;
  std::vector<uint8_t> pending_;
};
