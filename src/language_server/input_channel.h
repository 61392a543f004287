#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

namespace q7::language_server {

// What one read from the client gave.
struct ReadOutcome {
  enum Kind { Data, TimedOut, Closed } kind;
  size_t count = 0;  // bytes read, for Data
};

// Where the client's bytes come from. A wait of nothing blocks until there
// is data or the client is gone.
class InputChannel {
 public:
  virtual ~InputChannel() = default;
  virtual ReadOutcome Read(std::span<char> into, std::optional<std::chrono::milliseconds> wait) = 0;
};

// A file descriptor (standard input), waited on with poll.
class DescriptorInput : public InputChannel {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}
  ReadOutcome Read(std::span<char> into, std::optional<std::chrono::milliseconds> wait) override;

 private:
  int fd_;
};

// Where the server's bytes go; false once the client cannot take them.
class OutputChannel {
 public:
  virtual ~OutputChannel() = default;
  virtual bool Write(std::span<const char> bytes) = 0;
};

class DescriptorOutput : public OutputChannel {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  bool Write(std::span<const char> bytes) override;

 private:
  int fd_;
};

}  // namespace q7::language_server
