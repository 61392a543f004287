#include "parser/expressions/expression_traps.h"

#include <string>

#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/expressions/operand_code.h"

namespace q7 {
namespace {

bool AtBase(const ExprParser& parser) {
  return parser.Entries.size() <= (parser.ParenMarks.empty() ? 0 : parser.ParenMarks.back().Depth);
}

// The global routine an entry names; nothing for an operand.
const Symbol* RoutineOf(const Context& ctx, const ExprParser& parser, ExprEntry& entry) {
  if (entry.Class != tkIdent || entry.AddressFlag) return nullptr;
  const NameLookup& name = LookUpName(ctx, parser.TextOf(entry), entry.Name);
  return name.Global && name.Global->Kind == SymbolKind::Sub ? name.Global : nullptr;
}

// The operand as it was written, for the form to suggest.
std::string WrittenOperand(const Token& token, bool addressFlag) {
  std::string text = addressFlag ? "@" : "";
  if (token.Class == tkString) return text + "'" + token.Text.str() + "'";
  return text + token.Text.str();
}

DiagnosticNote DefinitionNote(const ArgumentCount& takes) {
  return {takes.DefinedAt, takes.Name + " is defined here with " + std::to_string(takes.Count) +
                               (takes.Count == 1 ? " parameter" : " parameters") + " marked *"};
}

void WarnOfArgumentCount(Context& ctx, const ArgumentCount& takes, unsigned given,
                         const std::optional<SourceMark>& at) {
  if (given == takes.Count) return;
  auto arguments = [](unsigned n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
  WarnAt(ctx.Report, WarningKind::ArgumentCount,
         takes.Name + " takes " + arguments(takes.Count) + ", " + std::to_string(given) + " given", at,
         {DefinitionNote(takes)});
}

}  // namespace

bool ExpressionTrapsWatched(const Context& ctx) {
  const auto& enabled = ctx.Report.Options.Enabled;
  for (WarningKind kind :
       {WarningKind::ForwardArgument, WarningKind::CallOrder, WarningKind::AndOr, WarningKind::ArgumentCount}) {
    if (enabled.test(static_cast<std::size_t>(kind))) return true;
  }
  return false;
}

void WatchNewcomer(Context& ctx, ExprParser& parser, ExprEntry& newcomer, const Token& token, bool rightAfterTop) {
  // A parenthesised group after the name on top is its operand.
  if (!rightAfterTop || AtBase(parser)) return;
  ExprEntry& top = parser.Entries.back();
  if (top.Class != tkIdent || top.AddressFlag) return;
  const std::string topText(parser.TextOf(top));
  const NameLookup& topName = LookUpName(ctx, topText, top.Name);
  const Symbol* newRoutine = RoutineOf(ctx, parser, newcomer);
  const auto mark = ctx.Sources.MarkAt(newcomer.Start);
  // A name not yet defined is read like an operand, so it is called as
  // soon as the next operand arrives, before that operand is loaded.
  if (!topName.Local && !topName.Global && !newRoutine) {
    if (mark && ctx.Report.Options.IsEnabled(WarningKind::ForwardArgument))
      ctx.stmt.ForwardArguments.push_back(
          {topText, *mark, topText + "(" + WrittenOperand(token, newcomer.AddressFlag) + ")"});
    return;
  }
  // A priority-1 routine that begins its part of the statement takes no
  // operand before it; another priority-1 routine right after it is called
  // after it, so it cannot be its operand. (An operator of a looser
  // priority after it takes its result, as in count + 48.)
  const Symbol* topRoutine = topName.Local ? nullptr : topName.Global;
  if (topRoutine && topRoutine->Kind == SymbolKind::Sub && topRoutine->Priority == 1 && top.First && newRoutine &&
      newRoutine->Priority == 1) {
    const std::string newText(parser.TextOf(newcomer));
    WarnAt(ctx.Report, WarningKind::CallOrder,
           topText + " is called before " + newText + "; write " + topText + "(" + newText + ")", mark);
  }
}

void WatchGeneration(Context& ctx, ExprParser& parser, ExprEntry& top, ExprEntry& newcomer) {
  if (parser.AndOrWarned) return;
  const std::string_view topText = parser.TextOf(top), newText = parser.TextOf(newcomer);
  const bool andThenOr = topText == "and" && newText == "or", orThenAnd = topText == "or" && newText == "and";
  if (!andThenOr && !orThenAnd) return;
  if (!RoutineOf(ctx, parser, top) || !RoutineOf(ctx, parser, newcomer)) return;
  parser.AndOrWarned = true;
  WarnAt(ctx.Report, WarningKind::AndOr,
         "suggest parentheses around " + std::string(topText) + " within " + std::string(newText) +
             ": the two share one priority and group from the left",
         ctx.Sources.MarkAt(newcomer.Start));
}

void WarnOfForwardArguments(Context& ctx, const std::string& name, const ArgumentCount& takes) {
  auto& calls = ctx.stmt.ForwardCalls;
  for (auto it = calls.begin(); it != calls.end();) {
    if (it->Name != name) {
      ++it;
      continue;
    }
    WarnOfArgumentCount(ctx, takes, it->Given, it->At);
    it = calls.erase(it);
  }
  auto& waiting = ctx.stmt.ForwardArguments;
  for (auto it = waiting.begin(); it != waiting.end();) {
    if (it->Name != name) {
      ++it;
      continue;
    }
    WarnAt(ctx.Report, WarningKind::ForwardArgument,
           "argument evaluated after the call: " + name + " is not defined yet; write " + it->Suggested, it->At,
           {DefinitionNote(takes)});
    it = waiting.erase(it);
  }
}

void WatchCallOpening(Context& ctx, ExprParser& parser, ParenLevel& level, bool afterName) {
  if (!afterName || parser.Entries.empty()) return;
  ExprEntry& call = parser.Entries.back();
  const std::string_view text = parser.TextOf(call);
  level.CallStart = call.Start;
  const Symbol* routine = RoutineOf(ctx, parser, call);
  if (!routine) {
    // A name not yet defined: its arguments are counted for its definition.
    const NameLookup& name = LookUpName(ctx, text, call.Name);
    if (!name.Local && !name.Global) level.ForwardCall = text;
    return;
  }
  auto known = ctx.stmt.Arguments.find(routine);
  // A kept symbol may have been made anew for another name.
  if (known != ctx.stmt.Arguments.end() && known->second.Name == text)
    level.Call = &known->second;
  else if (routine->AwaitsAddress())
    level.ForwardCall = text;
}

void WatchCallClosing(Context& ctx, const ParenLevel& level) {
  const unsigned given = level.Arguments + (level.Used ? 1u : 0u);
  if (level.Call) WarnOfArgumentCount(ctx, *level.Call, given, ctx.Sources.MarkAt(level.CallStart));
  if (level.ForwardCall.empty() || !ctx.Report.Options.IsEnabled(WarningKind::ArgumentCount)) return;
  if (auto at = ctx.Sources.MarkAt(level.CallStart))
    ctx.stmt.ForwardCalls.push_back({level.ForwardCall, *at, static_cast<uint16_t>(given)});
}

}  // namespace q7
