#!/bin/sh
# Runs Debian's gdb on a Q7 program and compares the session with what it
# must print. The program is compiled with q7c -g; gdb loads its NAME.elf
# (with the folder in its auto-load safe path, so that the file's own
# script sets the 8086) and runs the commands, each shown after a "(gdb) "
# prompt as a person would see it; `target remote | dosrun ...` finds the
# runner on the PATH. gdb runs without a controlling terminal, so that the
# program's console goes to standard error, into the session.
#
#   gdb_session.sh case Q7C BIN LIBDIR SCRATCH CASES NAME
#     tests/gdb: NAME.gdb holds the commands, NAME.session the output; the
#     program is the part of NAME before its first dot (walk.steps runs
#     walk.q7), and PROGRAM.OTHER.q7 is put beside it as OTHER.q7.
#   gdb_session.sh docs Q7C BIN LIBDIR SCRATCH PAGE
#     a page of docs/: each ```gdb PROGRAM block holds commands, the
#     ```session block right after it the output; the page's ```q7 FILE
#     blocks are the sources.
set -u
mode=$1 q7c=$2 bin=$3 libdir=$4 scratch=$5
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
printf 'library\n%s\n' "$libdir" > "$scratch/q7x86.cfg"
failed=0

# session PROGRAM COMMANDS EXPECTED WHERE
session() {
  program=$1 commands=$2 expected=$3 where=$4
  (cd "$scratch" && "$q7c" -g "$program.q7") > "$scratch/compile.txt" 2>&1 ||
    { echo "FAIL $where: $program.q7 does not compile:" >&2; cat "$scratch/compile.txt" >&2; failed=1; return; }
  sed 's/\\/\\\\/g; s/.*/echo (gdb) &\\n\n&/' "$commands" > "$scratch/session.gdb"
  (cd "$scratch" && PATH="$bin:$PATH" setsid -w gdb -batch -nx -iex "add-auto-load-safe-path $scratch" \
    -x session.gdb "$program.elf" < /dev/null 2>&1 | tr -d '\r' > "$scratch/printed.txt")
  diff -u "$expected" "$scratch/printed.txt" > "$scratch/diff.txt" ||
    { echo "FAIL $where: the session differs (- expected, + printed):" >&2; cat "$scratch/diff.txt" >&2; failed=1; }
}

case $mode in
  case)
    cases=$6 name=$7 program=${7%%.*}
    cp "$cases/$program.q7" "$scratch/" || exit 1
    for companion in "$cases/$program".*.q7; do
      [ -f "$companion" ] && cp "$companion" "$scratch/${companion#"$cases/$program".}"
    done
    session "$program" "$cases/$name.gdb" "$cases/$name.session" "$name"
    ;;
  docs)
    page=$6 blocks=$scratch/blocks
    mkdir -p "$blocks" || exit 1
    # NNN.body and NNN.info ("LINE TAG [ARGUMENT]") for each fenced block.
    awk -v out="$blocks" '
      !open && /^```[a-z0-9]+/ {
        info = $0; sub(/^```/, "", info); n++
        body = sprintf("%s/%03d.body", out, n); printf "" > body
        printf "%d %s\n", NR, info > sprintf("%s/%03d.info", out, n); close(sprintf("%s/%03d.info", out, n))
        open = 1; next
      }
      open && /^```[ \t]*$/ { close(body); open = 0; next }
      open { print > body }
    ' "$page"
    sessions=0 commands=""
    for info in "$blocks"/*.info; do
      [ -f "$info" ] || continue
      read -r line tag argument < "$info"
      body=${info%.info}.body
      case $tag in
        q7) [ -n "${argument:-}" ] && cp "$body" "$scratch/$argument" ;;
        gdb) commands=$body program=$argument commands_line=$line ;;
        session)
          [ -n "$commands" ] || { echo "FAIL ${page##*/}:$line: a session block belongs after a gdb block" >&2; failed=1; continue; }
          session "$program" "$commands" "$body" "${page##*/}:$commands_line"
          sessions=$((sessions + 1)) commands=""
          ;;
      esac
    done
    [ "$sessions" -gt 0 ] || { echo "FAIL: no gdb session in $page" >&2; exit 1; }
    ;;
esac
exit $failed
