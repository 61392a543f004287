#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace q7 {

struct Context;
struct SourceFile;
struct TokenStart;

// Where a report points: the file name as opened, line and column.
struct SourcePosition {
  std::string file;
  uint16_t line = 0;
  uint16_t column = 0;
};

// Where the token a report is about starts: 1-based line and byte column,
// with the text of that line for the caret display.
struct SourceSpot {
  std::string file;
  uint32_t line = 0;
  uint32_t column = 0;
  std::string lineText;
};

// Thrown by Fatal; only the driver catches it, prints the report and exits.
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string message, std::optional<SourcePosition> where, std::optional<SourceSpot> spot = {})
      : std::runtime_error(message), message_(std::move(message)), where_(std::move(where)), spot_(std::move(spot)) {}
  const std::string& Message() const { return message_; }
  const std::optional<SourcePosition>& Where() const { return where_; }
  const std::optional<SourceSpot>& Spot() const { return spot_; }
  // The report as printed, starting with the line end that separates reports.
  std::string Report() const;

 private:
  std::string message_;
  std::optional<SourcePosition> where_;
  std::optional<SourceSpot> spot_;
};

inline constexpr const char* kErrorMarker = "**ERROR**";
inline constexpr const char* kWarningMarker = "*WARNING*";

// "\n" + marker + " (file) message in line L column C.\n", or without a
// position "\n" + marker + message + "\n".
std::string FormatReport(const char* marker, const std::string& message,
                         const std::optional<SourcePosition>& where);

std::optional<SourcePosition> PositionOf(const SourceFile* source);
// The start of the source's current token, or of the given earlier one.
std::optional<SourceSpot> SpotOf(const SourceFile* source);
std::optional<SourceSpot> SpotOf(const SourceFile* source, const TokenStart& start);

// "file:line:col: severity: message\n", the source line and a caret under
// the column; without a spot "program: severity: message\n".
std::string FormatSpotReport(const std::string& program, const char* severity, const std::string& message,
                             const std::optional<SourceSpot>& spot);

// Reports at the position of the current source (none before the first one
// is open) by throwing CompileError.
[[noreturn]] void Fatal(Context& ctx, const std::string& message);
[[noreturn]] void FatalAt(const SourceFile* source, const std::string& message);
// Like Fatal, but the exact position is the given one (a name's first use).
[[noreturn]] void FatalAtSpot(Context& ctx, const std::string& message, const std::optional<SourceSpot>& spot);

// The warnings the compiler knows; each can be turned on or off.
enum class WarningKind : uint8_t {
  ForwardCall,       // a name used before its definition
  Redefinition,      // a subroutine defined twice
  NumberRange,       // a number that does not fit 16 bits
  LowerCaseKeyword,  // a keyword spelled in the case not in use
  LibraryHazard,     // a library routine that misbehaves when linked
};
inline constexpr std::size_t kWarningKinds = 5;

// How reports look and which warnings are given. The defaults are run's.
struct DiagnosticOptions {
  bool ShowSource = false;  // the file:line:col form with the source line
  std::string Program = "run";
  std::bitset<kWarningKinds> Enabled{0b00011};
  bool IsEnabled(WarningKind kind) const { return Enabled.test(static_cast<std::size_t>(kind)); }
};

// Prints the warning report to the context's output at once and returns;
// a warning that is turned off prints nothing.
void Warn(Context& ctx, WarningKind kind, const std::string& message);
// The same with the exact position given; the classic one is the current.
void WarnAt(Context& ctx, WarningKind kind, const std::string& message, const std::optional<SourceSpot>& spot);

}  // namespace q7
