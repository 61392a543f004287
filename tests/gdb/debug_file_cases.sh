#!/bin/sh
# What q7c -g writes and what dosrun does with it, case by case: the .com is
# the same with -g and without; a stop names its line, subroutine and
# callers, a trace line its source line; a debug file of another build is
# passed over beside the program and refused when named; a library gets no
# debug file.
#
#   debug_file_cases.sh Q7C DOSRUN LIBDIR CASES SCRATCH
set -u
q7c=$1 dosrun=$2 libdir=$3 cases=$4 scratch=$5
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1
printf 'library\n%s\n' "$libdir" > q7x86.cfg
cp "$cases/dz.q7" . || exit 1
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# expect NAME STATUS PATTERN COMMAND...: the status, and a line of stderr matching PATTERN.
expect() {
  name=$1 status=$2 pattern=$3
  shift 3
  "$@" > out.txt 2> err.txt
  got=$?
  [ "$got" = "$status" ] || fail "$name: status $got, not $status"
  grep -q -- "$pattern" err.txt || { fail "$name: no line of stderr matches $pattern:"; cat err.txt >&2; }
}

"$q7c" dz.q7 -o plain.com || fail "dz.q7 does not compile"
"$q7c" -g dz.q7 || fail "dz.q7 does not compile with -g"
cmp -s plain.com dz.com || fail "the .com with -g differs from the one without"
[ -s dz.elf ] || fail "q7c -g wrote no dz.elf"

stop='dosrun: divide error at 0800:[0-9A-F]* (dz.q7:5 in ratio, called from main at dz.q7:9)$'
expect "stop beside" 243 "^$stop" "$dosrun" dz.com
expect "stop named" 243 "^$stop" "$dosrun" --debug-file dz.elf plain.com
expect "trace" 243 '  dz.q7:5$' "$dosrun" --trace dz.com
# A build without -g leaves the old file beside a changed program.
sed 's/ratio(10, 2)/ratio(12, 2)/' dz.q7 > changed.q7 && "$q7c" changed.q7 -o dz.com
expect "older file beside" 243 '^dosrun: divide error at 0800:[0-9A-F]*$' "$dosrun" dz.com
expect "older file named" 240 '^dosrun: the debug file dz.elf is not of dz.com$' "$dosrun" --debug-file dz.elf dz.com
printf 'not an ELF file\n' > text.elf
expect "not an ELF file" 240 '^dosrun: the debug file text.elf is not a 32-bit little-endian ELF file$' \
  "$dosrun" --debug-file text.elf dz.com
expect "no such file" 240 '^dosrun: cannot read the debug file none.elf$' "$dosrun" --debug-file none.elf dz.com
"$q7c" -g dz.q7 && head -c 100 dz.elf > cut.elf
expect "cut short" 240 '^dosrun: the debug file cut.elf ' "$dosrun" --debug-file cut.elf dz.com

printf 'LIBRARY lone\nSUB one * 1; RET\nEND\n' > lone.q7
expect "library" 1 '^q7c: error: -g is for programs, not libraries$' "$q7c" -g lone.q7
[ ! -e lone.lib ] && [ ! -e lone.elf ] || fail "a refused -g left a file"
exit $failed
