#!/bin/sh
# Installs the build into a scratch prefix and uses it as a user would:
# the installed q7c finds the installed standard library without options,
# the installed dosrun runs the program on both engines, the manual pages and the bash
# completion are in place and work.
#
# check_install.sh BUILD SCRATCH
set -u
build=$1 scratch=$2
prefix=$scratch/prefix
rm -rf "$scratch"
mkdir -p "$scratch/work"

fail() {
  echo "FAIL install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
}
for tool in run q7c dosrun q7lib; do
  [ -x "$prefix/bin/$tool" ] || fail "bin/$tool missing"
  grep -q "^\.TH \"$(echo "$tool" | tr a-z A-Z)\" \"1\"" "$prefix/share/man/man1/$tool.1" 2>/dev/null ||
    fail "share/man/man1/$tool.1 is no manual page of $tool"
  [ -f "$prefix/share/bash-completion/completions/$tool" ] || fail "no completion for $tool"
done
[ -x "$prefix/bin/q7ls" ] || fail "bin/q7ls missing"
grep -q '^\.TH "Q7LS" "1"' "$prefix/share/man/man1/q7ls.1" 2>/dev/null || fail "share/man/man1/q7ls.1 is no manual page of q7ls"
[ -f "$prefix/lib/q7/std.LIB" ] || fail "lib/q7/std.LIB missing"

# A folder without q7x86.cfg, and a PATH that holds only the installed tools.
cat > "$scratch/work/answer.q7" <<'Q7'
MODULE answer
USE std;
SUB main
  putn(6 * 7); newline;
RET
END
Q7
(cd "$scratch/work" && PATH="$prefix/bin:/usr/bin:/bin" q7c answer.q7) || fail "the installed q7c did not compile"
out=$(cd "$scratch/work" && PATH="$prefix/bin:/usr/bin:/bin" dosrun answer.com | tr -d '\r')
[ "$out" = "42" ] || fail "the installed program printed '$out', expected 42"
out=$(cd "$scratch/work" && PATH="$prefix/bin:/usr/bin:/bin" dosrun --engine unicorn answer.com | tr -d '\r')
[ "$out" = "42" ] || fail "the installed dosrun --engine unicorn printed '$out', expected 42"

page=$(grep -c 'Wno' "$prefix/share/man/man1/q7c.1")
[ "${page:-0}" -gt 0 ] || fail "the q7c manual page lacks the warning options"

completion=$(bash -c '
  shopt -s extglob
  . "$1/share/bash-completion/completions/q7c"
  COMP_WORDS=(q7c -Wno-num); COMP_CWORD=1; _q7c; echo "${COMPREPLY[*]}"
  COMP_WORDS=(q7c --diagnostics cl); COMP_CWORD=2; _q7c; echo "${COMPREPLY[*]}"
' sh "$prefix")
[ "$completion" = "-Wno-number-range
classic" ] || fail "completion gave '$completion'"
# Sourced from ~/.bashrc, without the bash-completion package (no extglob),
# the source files are offered all the same; the program is not.
sources=$(cd "$scratch/work" && bash -c '
  . "$1/share/bash-completion/completions/q7c"
  COMP_WORDS=(q7c an); COMP_CWORD=1; _q7c; echo "${COMPREPLY[*]}"
' sh "$prefix")
[ "$sources" = "answer.q7" ] || fail "completion of a source gave '$sources'"
echo "installed and used: $prefix"
