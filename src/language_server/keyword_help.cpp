/*
 * Looks up a keyword by its spelling and gives a one-line help text for it. KeywordNamed is
 * generated from the scanner's keyword list while KeywordLine is written by hand, so a new keyword
 * is found at once but needs its text added here. Hover chains the two and shows the text in a
 * code block. The texts are string literals, which live as long as the program, so callers need
 * not copy or free them.
 */
#include "language_server/keyword_help.h"

namespace q7::language_server {

std::optional<Keyword> KeywordNamed(std::string_view word) {
// Becomes one comparison for each entry of the list; an entry whose name is While returns kwWhile.
// Only the two listed spellings match, so with "while" and "WHILE" listed, "While" gives nothing.
#define Q7_KEYWORD_MATCH(index, lower, upper, name) \
  if (word == lower || word == upper) return kw##name;
  Q7_KEYWORDS(Q7_KEYWORD_MATCH)
#undef Q7_KEYWORD_MATCH
  return std::nullopt;
}

// A switch without a default: a keyword added to the list and not here
// fails the build.
const char* KeywordLine(Keyword keyword) {
  switch (keyword) {
    case kwNone: return "";
    case kwAsm: return "ASM: reserved, and refused (\"error in statement\")";
    case kwCase: return "CASE selector OF: evaluates the selector and pushes it, so that it is on top twice";
    case kwConst: return "CONST name = token, ...; names one token, which then stands wherever the name is written";
    // FOR is not among the loops named here or at LEAVE; the two texts must agree.
    case kwContinue: return "CONTINUE: goes to the start of the innermost WHILE, REPEAT, DO or CYCLE loop";
    // A 16-bit counter lowered before it is tested goes from 0 to FFFFh, hence the 65536 passes.
    case kwCycle: return "CYCLE count DO body LOOP: runs the body count times (0 gives 65536 passes), counting in CX";
    case kwDo: return "DO: ends the condition of WHILE, the count of CYCLE, the table of FOR; DO body LOOP repeats without end";
    case kwElse: return "IF cond THEN ... ELSE statements FI: what runs when no condition of the chain held";
    case kwElsif: return "IF cond THEN ... ELSIF cond THEN statements ... FI: a further test of the chain";
    case kwElsifn: return "IF cond THEN ... ELSIFN cond THEN statements ... FI: a further test, negated";
    case kwEnd: return "MODULE name ... END, LIBRARY name ... END: ends the source; nothing after it is read";
    case kwExit: return "EXIT: returns from the subroutine early, from inside any loops";
    case kwFi: return "IF cond THEN statements ... FI: closes the whole chain";
    case kwFor: return "FOR v {, v} IN data DO body NEXT: runs the body for each word of a constant table";
    // Braces mark a part that may repeat, square brackets one that may be left out.
    case kwIf: return "IF cond THEN statements {ELSIF cond THEN statements} [ELSE statements] FI";
    case kwIfn: return "IFN cond THEN statements ... FI: IF with the test negated";
    case kwIn: return "FOR v IN data DO body NEXT: the table the counters walk, numbers, ranges or a string";
    case kwInline: return "INLINE (item, ...) emits bytes in place; INLINE name [priority] (item, ...) defines a routine of them";
    case kwLeave: return "LEAVE: jumps out of the innermost WHILE, REPEAT, DO or CYCLE loop";
    case kwLibrary: return "LIBRARY name declarations and subroutines END: a source that gives a .LIB file of routines";
    // LOOP closes three forms, while WHILE ends with WEND and FOR with NEXT.
    case kwLoop: return "REPEAT body UNTIL cond LOOP, DO body LOOP, CYCLE count DO body LOOP: ends the loop";
    case kwModule: return "MODULE name declarations and subroutines END: a source that gives a .COM program";
    case kwNew: return "NEW: accepted and does nothing";
    case kwNext: return "FOR v IN data DO body NEXT: ends the FOR body";
    case kwOf: return "CASE selector OF: ends the selector";
    case kwRecur: return "RECUR: calls the subroutine being compiled with what is on the stack, without naming it";
    // The test follows the body, so the body runs at least once; that of WHILE may not run at all.
    case kwRepeat: return "REPEAT body UNTIL cond LOOP: runs the body, then tests cond; repeats while it is false";
    case kwRet: return "SUB name ... RET: closes the subroutine; there is exactly one, at the end";
    case kwSub: return "SUB name [*] [[priority]] [VAR parameter, ...;] statements RET: defines a subroutine";
    case kwThen: return "IF cond THEN statements FI: ends the condition";
    case kwType: return "TYPE: accepted and does nothing";
    case kwUntil: return "REPEAT body UNTIL cond LOOP: the test after each pass";
    case kwUse: return "USE name, name; compiles the source name.Q7 in place, or loads the library name.LIB";
    case kwVar: return "VAR name [[size]] [<items>], ...; global variables; after SUB name, the parameters";
    case kwVect: return "VECT name ...: a subroutine like SUB whose address holds a near jump, so it can be redirected";
    case kwWend: return "WHILE cond DO body WEND: ends the loop";
    case kwWhile: return "WHILE cond DO body WEND: tests cond before each pass; leaves when it is false";
  }
  // Reached only by a value that has no case above.
  return "";
}

}  // namespace q7::language_server
