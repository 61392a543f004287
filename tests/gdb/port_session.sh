#!/bin/sh
# dosrun --gdb 0 waits on a free port of 127.0.0.1 and names it; gdb
# connects there, stops at a breakpoint, reads a variable and lets the
# program go, whose output goes to the --console file.
#
#   port_session.sh Q7C DOSRUN LIBDIR CASES SCRATCH
set -u
q7c=$1 dosrun=$2 libdir=$3 cases=$4 scratch=$5
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
printf 'library\n%s\n' "$libdir" > q7x86.cfg
cp "$cases/walk.q7" . && cp "$cases/walk.tools.q7" tools.q7 && "$q7c" -g walk.q7 || exit 1
"$dosrun" --gdb 0 --console console.txt walk.com 2> waiting.txt &
runner=$!
port=""
while [ -z "$port" ] && kill -0 "$runner" 2> /dev/null; do
  port=$(sed -n 's/^dosrun: waiting for gdb on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' waiting.txt)
done
[ -n "$port" ] || { echo "FAIL: dosrun named no port:" >&2; cat waiting.txt >&2; exit 1; }
printf 'target remote :%s\nbreak show\ncontinue\nprint x\ndetach\n' "$port" > commands.gdb
setsid -w gdb -batch -nx -iex "add-auto-load-safe-path $scratch" -x commands.gdb walk.elf < /dev/null > printed.txt 2>&1
wait "$runner"
status=$?
failed=0
[ "$status" = 0 ] || { echo "FAIL: dosrun ended with $status" >&2; cat waiting.txt >&2; failed=1; }
grep -q '^\$1 = 12$' printed.txt || { echo "FAIL: gdb did not print x:" >&2; cat printed.txt >&2; failed=1; }
[ "$(tr -d '\r' < console.txt)" = "12 " ] || { echo "FAIL: the console file holds:" >&2; cat console.txt >&2; failed=1; }
exit $failed
