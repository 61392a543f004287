#pragma once
#include <string>

namespace q7 {

struct Context;
struct Symbol;

// A library routine is copied into programs as its bare code range: the
// bytes from after its name record up to the next record. These keep that
// range self-contained while a library is compiled.

// True while the statements of a routine of a library are compiled.
bool InLibraryRoutine(const Context& ctx);

// Stops the compilation: the current library routine needs something that
// does not travel with its code range.
[[noreturn]] void RefuseInLibraryRoutine(Context& ctx, const std::string& what);

// At ret: the routine's range stays open for what follows its last
// statement (its strings, the copies of routines it calls).
void EndLibraryRoutine(Context& ctx, Symbol& routine);

// Before bytes that are not the routine's own code are emitted into an
// open range: a jump from the last statement to the range's end, once.
void SkipToRangeEnd(Context& ctx);
// The same, when strings or copies are waiting to be placed.
void SkipPendingCode(Context& ctx);

// At the next name record or the end of the library: the jump lands at the
// range's end, where a program's copy has its exit, and the routine turns
// into one that carries its code, so that later routines of the library
// call it through a copy of their own.
void CloseLibraryRoutine(Context& ctx);

}  // namespace q7
