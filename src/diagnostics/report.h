#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/mark_resolver.h"
#include "diagnostics/source_mark.h"
#include "diagnostics/warning_kinds.h"
#include "platform/file_provider.h"

namespace q7 {

// Thrown by Fatal; only the driver catches it, prints the report and exits.
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string message, std::optional<SourcePosition> where, std::optional<SourceMark> mark = {},
               std::vector<DiagnosticNote> notes = {})
      : std::runtime_error(message),
        message_(std::move(message)),
        where_(std::move(where)),
        mark_(std::move(mark)),
        notes_(std::move(notes)) {}
  const std::string& Message() const { return message_; }
  const std::optional<SourcePosition>& Where() const { return where_; }
  const std::optional<SourceMark>& Mark() const { return mark_; }
  // More about the error at other places: the construct still open.
  const std::vector<DiagnosticNote>& Notes() const { return notes_; }
  // The report as printed, starting with the line end that separates
  // reports; the classic form has no notes.
  std::string Report() const;
  Diagnostic AsDiagnostic() const;

 private:
  std::string message_;
  std::optional<SourcePosition> where_;
  std::optional<SourceMark> mark_;
  std::vector<DiagnosticNote> notes_;
};

inline constexpr const char* kErrorMarker = "**ERROR**";
inline constexpr const char* kWarningMarker = "*WARNING*";

// "\n" + marker + " (file) message in line L column C.\n", or without a
// position "\n" + marker + message + "\n".
std::string FormatReport(const char* marker, const std::string& message,
                         const std::optional<SourcePosition>& where);

// "file:line:col: severity: message\n", the source line and a caret under
// the column; without a spot "program: severity: message\n".
std::string FormatSpotReport(const std::string& program, const char* severity, const std::string& message,
                             const std::optional<SourceSpot>& spot);

// How reports look and which warnings are given. The defaults are run's.
struct DiagnosticOptions {
  bool ShowSource = false;  // the file:line:col form with the source line
  std::string Program = "run";
  std::bitset<kWarningKinds> Enabled{0b00011};
  // Refuse what the classic compiler takes silently though it cannot run
  // right: END inside a subroutine, a USE item after a used source.
  bool RefuseTraps = false;
  bool IsEnabled(WarningKind kind) const { return Enabled.test(static_cast<std::size_t>(kind)); }
};

// Tells a report where the compile stands; the scanner's source stack is
// the one in a compile. Nothing owns a provider through this base.
class PositionProvider {
 public:
  // Nothing before the first source is open.
  virtual std::optional<SourcePosition> Position() const = 0;
  // Where the current token starts; nothing when unknown.
  virtual std::optional<SourceMark> Mark() const { return std::nullopt; }

 protected:
  ~PositionProvider() = default;
};

// What the layers below the parser get instead of the whole compile: the
// position of the report, the stream that warnings go to at once (or the
// sink that takes them) and how reports look there.
class Reporter {
 public:
  // Source lines are read through files (which must outlive the reporter).
  Reporter(std::ostream& out, const PositionProvider& where, platform::FileProvider& files)
      : out_(&out), where_(&where), files_(&files), marks_(files) {}
  // The same on the host's files.
  Reporter(std::ostream& out, const PositionProvider& where);
  ~Reporter();
  std::optional<SourcePosition> Position() const { return where_->Position(); }
  std::optional<SourceMark> Mark() const { return where_->Mark(); }
  std::ostream& Out() const { return *out_; }
  // A mark resolved for a report that shows the source line (nothing when
  // the file cannot be read or is shorter than the mark), its file named as
  // the provider names it; the files' line starts are kept for the next one.
  std::optional<SourceSpot> Spot(const std::optional<SourceMark>& mark) const;

  DiagnosticOptions Options;
  // When set, every warning that is turned on goes here instead of out.
  DiagnosticSink* Sink = nullptr;

 private:
  std::unique_ptr<platform::FileProvider> ownFiles_;
  std::ostream* out_;
  const PositionProvider* where_;
  platform::FileProvider* files_;
  mutable MarkResolver marks_;
};

// Reports at the reporter's position by throwing CompileError.
[[noreturn]] void Fatal(const Reporter& reporter, const std::string& message);
// Like Fatal, but the exact position is the given one (a name's first use).
[[noreturn]] void FatalAtMark(const Reporter& reporter, const std::string& message,
                              const std::optional<SourceMark>& mark);
// Like FatalAtMark (at the current token when no mark is given), with
// notes that point at other places.
[[noreturn]] void FatalWithNotes(const Reporter& reporter, const std::string& message,
                                 const std::optional<SourceMark>& mark, std::vector<DiagnosticNote> notes);
// Reports with no position at all (errors of the compiler's own set-up).
[[noreturn]] void FatalWithoutPosition(const std::string& message);

// Prints the warning report to the reporter's stream at once and returns;
// a warning that is turned off prints nothing.
void Warn(const Reporter& reporter, WarningKind kind, const std::string& message);
// The same with the exact position given; the classic one is the current.
// Notes follow the report in the form that shows the source.
void WarnAt(const Reporter& reporter, WarningKind kind, const std::string& message,
            const std::optional<SourceMark>& mark, std::vector<DiagnosticNote> notes = {});

}  // namespace q7
