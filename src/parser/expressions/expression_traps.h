#pragma once
#include <string>
#include <string_view>

#include "parser/expressions/expression_parser.h"
#include "scanner/token.h"

namespace q7 {

struct Context;

// The traps of an expression statement that compile without a word from
// the classic compiler yet run other than they read. Each is told as a
// warning of its own at the token that springs it.

// Whether any of them is asked for; the parser skips the watch otherwise.
bool ExpressionTrapsWatched(const Context& ctx);

// An entry about to be pushed onto top, right after it or not: an operand after a name not yet
// defined (which is called before the operand is loaded: kept until the
// name's definition tells whether it takes arguments), or a routine right
// after a priority-1 routine that begins its part of the statement.
void WatchNewcomer(Context& ctx, ExprParser& parser, ExprEntry& newcomer, const Token& token, bool rightAfterTop);

// The entry on top generated because the newcomer arrived: and and or, one
// after the other, group from the left.
void WatchGeneration(Context& ctx, ExprParser& parser, ExprEntry& top, ExprEntry& newcomer);

// A parenthesis opened right after a name: the call whose arguments it
// holds, when the number of arguments the subroutine takes is known.
void WatchCallOpening(Context& ctx, ExprParser& parser, ParenLevel& level, bool afterName);

// The parenthesis of a watched call closed: the arguments counted.
void WatchCallClosing(Context& ctx, const ParenLevel& level);

// A subroutine that takes arguments defined: the operands written after
// its name before it was defined were loaded after the call, and the calls
// in parentheses before it gave their number of arguments.
void WarnOfForwardArguments(Context& ctx, const std::string& name, const ArgumentCount& takes);

}  // namespace q7
