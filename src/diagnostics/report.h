#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace q7 {

struct Context;
struct SourceFile;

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

std::optional<SourcePosition> PositionOf(const SourceFile* source);

// Reports at the position of the current source (none before the first one
// is open) by throwing CompileError.
[[noreturn]] void Fatal(Context& ctx, const std::string& message);
[[noreturn]] void FatalAt(const SourceFile* source, const std::string& message);

// Prints the warning report to the context's output at once and returns.
void Warn(Context& ctx, const std::string& message);

}  // namespace q7
