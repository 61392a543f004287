#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

namespace q7 {

// Where a report points: the file name as opened, line and column.
struct SourcePosition {
  std::string file;
  uint16_t line = 0;
  uint16_t column = 0;
};

// Thrown by Fatal; only the driver catches it, prints the report and exits.
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string message, std::optional<SourcePosition> where)
      : std::runtime_error(message), message_(std::move(message)), where_(std::move(where)) {}
  const std::string& Message() const { return message_; }
  const std::optional<SourcePosition>& Where() const { return where_; }
  // The report as printed, starting with the line end that separates reports.
  std::string Report() const;

 private:
  std::string message_;
  std::optional<SourcePosition> where_;
};

inline constexpr const char* kErrorMarker = "**ERROR**";
inline constexpr const char* kWarningMarker = "*WARNING*";

// "\n" + marker + " (file) message in line L column C.\n", or without a
// position "\n" + marker + message + "\n".
std::string FormatReport(const char* marker, const std::string& message,
                         const std::optional<SourcePosition>& where);

// Tells a report where the compile stands; the scanner's source stack is
// the one in a compile. Nothing owns a provider through this base.
class PositionProvider {
 public:
  // Nothing before the first source is open.
  virtual std::optional<SourcePosition> Position() const = 0;

 protected:
  ~PositionProvider() = default;
};

// What the layers below the parser get instead of the whole compile: the
// position of the report and the stream that warnings go to at once.
class Reporter {
 public:
  Reporter(std::ostream& out, const PositionProvider& where) : out_(&out), where_(&where) {}
  std::optional<SourcePosition> Position() const { return where_->Position(); }
  std::ostream& Out() const { return *out_; }

 private:
  std::ostream* out_;
  const PositionProvider* where_;
};

// Reports at the reporter's position by throwing CompileError.
[[noreturn]] void Fatal(const Reporter& reporter, const std::string& message);
// Reports with no position at all (errors of the compiler's own set-up).
[[noreturn]] void FatalWithoutPosition(const std::string& message);

// Prints the warning report to the reporter's stream at once and returns.
void Warn(const Reporter& reporter, const std::string& message);

}  // namespace q7
