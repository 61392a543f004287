#!/bin/sh
# q7c runs the same compiler core as run: every compiled program case of
# tests/programs (built as the program cases build it, companions included)
# comes out of q7c byte for byte as it comes out of run, and q7c prints
# nothing for it: no error and no warning, so none of its warnings is a
# false alarm on these programs. A case that falls into a trap on purpose,
# to show what run does with it, has q7c's exact report in NAME.q7c.
#
# Every further SOURCES folder (the standard library's, the examples) and
# every companion library of a case are compiled with q7c alone, which must
# print nothing for them either.
#
# same_bytes.sh RUN Q7C CASES SCRATCH [SOURCES...]
set -u
run=$1 q7c=$2 cases=$3 scratch=$4
shift 4
. "$(dirname "$0")/../harness/harness_lib.sh"

failed=0 compared=0
for source in "$cases"/*.q7; do
  name=$(basename "$source" .q7)
  case $name in *.*) continue ;; esac  # a companion of another case
  [ -f "$cases/$name.out" ] || continue
  folder=$scratch/$name
  build_case "$run" nasm "$cases" "$name" "$folder" || { failed=1; continue; }
  if [ -f "$cases/$name.q7c" ]; then
    (cd "$folder" && "$q7c" -o by-q7c.com "$name.q7" < /dev/null > q7c.txt 2>&1)
    if ! cmp -s "$cases/$name.q7c" "$folder/q7c.txt"; then
      show_difference "FAIL $name: q7c's report differs from $name.q7c" \
        expected "$cases/$name.q7c" actual "$folder/q7c.txt"
      failed=1
    fi
  elif ! (cd "$folder" && "$q7c" -o by-q7c.com "$name.q7" < /dev/null > q7c.txt 2>&1); then
    echo "FAIL $name: q7c failed:" >&2
    cat "$folder/q7c.txt" >&2
    failed=1
  elif ! cmp -s "$folder/$program" "$folder/by-q7c.com"; then
    echo "FAIL $name: q7c wrote other bytes than run" >&2
    failed=1
  elif [ -s "$folder/q7c.txt" ]; then
    echo "FAIL $name: q7c warned of a program that runs as its case shows:" >&2
    cat "$folder/q7c.txt" >&2
    failed=1
  fi
  compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || { echo "FAIL: no compiled program case in $cases" >&2; exit 1; }

alone=$scratch/alone
mkdir -p "$alone" || exit 1
[ -n "${LIBRARY_DIR:-}" ] && printf 'library\r\n%s\r\n' "$LIBRARY_DIR" > "$alone/q7x86.cfg"
for source in "$cases"/*.lib.q7 $(for folder in "$@"; do ls "$folder"/*.q7; done); do
  if ! (cd "$alone" && "$q7c" -o alone.out "$source" < /dev/null > q7c.txt 2>&1) || [ -s "$alone/q7c.txt" ]; then
    echo "FAIL $source: q7c did not compile it without a word:" >&2
    cat "$alone/q7c.txt" >&2
    failed=1
  fi
done
exit $failed
