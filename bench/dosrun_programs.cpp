/*
 * Supplies what the runner's benchmark executes: Q7 source templates and a hand-assembled .COM
 * image in two variants. A template carries the markers NAME and REPS, filled in by plain text
 * substitution when a source is asked for, so one table entry can yield sources with different
 * counts. The image is ready machine code with fixed addresses.
 */
#include "dosrun_programs.h"

namespace bench {

// Built on the first call and kept until the program ends, so callers may hold the reference. In
// copies, memset fills 1999 bytes and the last of the 2000 gets 0, which is where strcpy stops.
const std::vector<RepeatedProgram>& RepeatedPrograms() {
  static const std::vector<RepeatedProgram> programs = {
      {"sieve", "sieve over a byte array", R"(MODULE NAME
USE std;
CONST limit = 8000;
VAR flags[8000], n, m, count, r;
SUB main
  FOR r IN 1..REPS DO
    memset(@flags, 1, limit);
    @n := 2;
    WHILE n * n < limit DO
      IF peekb(@flags + n) THEN
        @m := n * n;
        WHILE m < limit DO @flags + m pokeb 0; @m := m + n; WEND
      FI
      @n := n + 1;
    WEND
    @count := 0; @n := 2;
    WHILE n < limit DO
      IF peekb(@flags + n) THEN @count := count + 1; FI
      @n := n + 1;
    WEND
  NEXT
  putn count; newline;
RET
END
)",
       25},
      {"muldiv", "multiply, divide, modulo", R"(MODULE NAME
USE std;
VAR i, s, r;
SUB main
  @s := 0;
  FOR r IN 1..REPS DO
    FOR i IN 1..1000 DO
      @s := s + (i * 7) / 3 + i mod 13 - (s / 5) mod 11;
    NEXT
  NEXT
  putn s; newline;
RET
END
)",
       400},
      {"calls", "recursive calls, by name and RECUR", R"(MODULE NAME
USE std;
VAR r, t;
SUB fib VAR n*; IF n < 2 THEN n ELSE fib(n - 1) + fib(n - 2) FI RET
SUB down VAR n*; IF n > 0 THEN @t := t + 1; n - 1; RECUR FI RET
SUB main
  @t := 0;
  FOR r IN 1..REPS DO
    @t := t + fib 15;
    down 200;
  NEXT
  putn t; newline;
RET
END
)",
       400},
      {"copies", "byte copies: memcpy, strcpy, pokeb/peekb", R"(MODULE NAME
USE std;
VAR a[2000], b[2000], i, r, s;
SUB main
  memset(@a, 65, 1999); @a + 1999 pokeb 0;
  @s := 0;
  FOR r IN 1..REPS DO
    memcpy(@b, @a, 2000);
    strcpy(@a, @b);
    FOR i IN 0..499 DO @b + i pokeb peekb(@a + i) + 1; NEXT
    @s := s + peekb(@b + 7);
  NEXT
  putn s; newline;
RET
END
)",
       1000},
      {"output", "console output to a file", R"(MODULE NAME
USE std;
VAR i, r;
SUB main
  FOR r IN 1..REPS DO
    FOR i IN 1..100 DO
      IF i mod 15 = 0 THEN puts 'FizzBuzz';
      ELSIF i mod 3 = 0 THEN puts 'Fizz';
      ELSIF i mod 5 = 0 THEN puts 'Buzz';
      ELSE putn i;
      FI
      newline;
    NEXT
  NEXT
RET
END
)",
       1000},
  };
  return programs;
}

namespace {

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so a replacement that contains the marker is not
  // expanded again. The marker must not be empty, or the loop would not end.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

std::string SourceFor(const RepeatedProgram& program, const std::string& module, int reps) {
  // NAME goes first, so REPS inside a module name would be replaced too.
  return Replace(Replace(program.source, "NAME", module), "REPS", std::to_string(reps));
}

std::vector<uint8_t> PatchingLoop(bool intoCode) {
  // org 100h: mov dx, 40 / outer: xor cx, cx / top: inc byte [patch+1 or
  // datum] / patch: mov al, 0 / loop top / dec dx / jnz outer / mov dl, 'k'
  // / mov ah, 2 / int 21h / mov ax, 4C00h / int 21h / datum: db 0
  const uint8_t target = intoCode ? 0x0A : 0x1B;
  // Loaded at 100h, the operand of mov al lies at 10Ah and the datum at 11Bh; a byte added before
  // them shifts both, and target must follow. CX starts at 0, so loop runs 65,536 times for each
  // value of DX.
  return {0xBA, 0x28, 0x00, 0x31, 0xC9, 0xFE, 0x06, target, 0x01, 0xB0, 0x00, 0xE2, 0xF8, 0x4A,
          0x75, 0xF3, 0xB2, 0x6B, 0xB4, 0x02, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21, 0x00};
}

}  // namespace bench
