#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace q7 {

// The warnings the compiler knows; each can be turned on or off.
enum class WarningKind : uint8_t {
  ForwardCall,       // a name used before its definition
  Redefinition,      // a subroutine defined twice
  NumberRange,       // a number that does not fit 16 bits
  LowerCaseKeyword,  // a keyword spelled in the case not in use
  LibraryHazard,     // a library routine that misbehaves when linked
  ForwardArgument,   // an operand after a forward call, loaded after the call
  CallOrder,         // a priority-1 routine called before the routine after it
  AndOr,             // and, or mixed without parentheses
  ArgumentCount,     // a parenthesised call with the wrong number of arguments
  KeywordSpelling,   // an undefined name a letter or two away from a keyword
};
inline constexpr std::size_t kWarningKinds = 10;

// What a driver needs to know of a warning: the name its flags use
// (-Wname, -Wno-name), whether q7c gives it unless told otherwise, and a
// line for the help text.
struct WarningInfo {
  WarningKind kind;
  const char* name;
  bool onByDefault;
  const char* summary;
};

// Every warning, in the order of the enum and of q7c's help.
inline constexpr std::array<WarningInfo, kWarningKinds> kWarnings = {{
    {WarningKind::ForwardCall, "forward-call", false, "a name used before its definition"},
    {WarningKind::Redefinition, "redefinition", true, "a subroutine defined a second time"},
    {WarningKind::NumberRange, "number-range", true, "a number that does not fit in 16 bits"},
    {WarningKind::LowerCaseKeyword, "keyword-case", true, "a keyword written in the case not in use"},
    {WarningKind::LibraryHazard, "library-hazard", true, "a linked library routine that reaches outside its code"},
    {WarningKind::ForwardArgument, "forward-argument", true, "an argument after a forward call, loaded after the call"},
    {WarningKind::CallOrder, "call-order", true, "a priority-1 routine called before the routine after it"},
    {WarningKind::AndOr, "and-or", true, "and and or mixed without parentheses"},
    {WarningKind::ArgumentCount, "argument-count", true, "a call with more or fewer arguments than parameters *"},
    {WarningKind::KeywordSpelling, "keyword-spelling", true, "an undefined name that looks like a misspelt keyword"},
}};

inline constexpr const WarningInfo& InfoOf(WarningKind kind) { return kWarnings[static_cast<std::size_t>(kind)]; }
inline constexpr const char* WarningName(WarningKind kind) { return InfoOf(kind).name; }

// The warning of that flag name; nothing when there is none.
std::optional<WarningKind> WarningNamed(std::string_view name);

}  // namespace q7
