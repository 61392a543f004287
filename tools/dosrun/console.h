#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dosrun {

class Watchdog;

enum class Stream { Out, Err };

// The program's standard streams, byte for byte: no line-end translation
// in either direction. The runner uses the host's streams; tests use
// strings.
class Console {
 public:
  virtual ~Console() = default;

  // Waits for the next input byte; nothing at the end of input.
  virtual std::optional<uint8_t> ReadByte() = 0;
  // The next input byte without taking it; waits like ReadByte.
  virtual std::optional<uint8_t> PeekByte() = 0;
  // True when a byte can be read without waiting.
  virtual bool InputReady() = 0;
  // Reads up to buffer.size() bytes as a DOS read of handle 0 does: a
  // terminal gives one line, redirected input fills the buffer unless it
  // ends first.
  virtual size_t ReadBlock(std::span<uint8_t> buffer) = 0;

  virtual void Write(Stream stream, std::span<const uint8_t> bytes) = 0;
  void WriteByte(Stream stream, uint8_t byte) { Write(stream, std::span(&byte, 1)); }
  virtual void Flush() {}
  // The host's waits for input, or for room to write, end at the
  // watchdog's deadline with a time-limit stop; a string console never waits.
  virtual void BoundWaits(const Watchdog*) {}

  // A terminal echoes what is typed; DOS's own echo is left out there.
  virtual bool InputIsTerminal() const = 0;
  virtual bool OutputIsTerminal(Stream stream) const = 0;
};

}  // namespace dosrun
