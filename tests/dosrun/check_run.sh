#!/bin/sh
# Runs one command and checks what it did. Options (printf formats where
# noted):
#   -s STATUS   the exit status it must give (default 0); "242,246" allows either
#   -i INPUT    its standard input, a printf format (default: none)
#   -o OUTPUT   its exact standard output, a printf format
#   -O PATTERN  a grep pattern its standard output must match
#   -e PATTERN  a grep pattern its standard error must match (default: empty stderr)
#   -a PATTERN  a grep pattern every line of its standard error must match
#   -d FOLDER   run in this folder, made anew and empty
# then -- and the command.
set -u
status=0 input="" output="" outpattern="" errpattern="" everyline="" folder=""
has_output=0
while getopts s:i:o:O:e:a:d: opt; do
  case $opt in
    s) status=$OPTARG ;;
    i) input=$OPTARG ;;
    o) output=$OPTARG; has_output=1 ;;
    O) outpattern=$OPTARG ;;
    e) errpattern=$OPTARG ;;
    a) everyline=$OPTARG ;;
    d) folder=$OPTARG ;;
    *) echo "check_run: bad option" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d "${TMPDIR:-/tmp}/check_run.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
if [ -n "$folder" ]; then
  rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || exit 2
fi
# shellcheck disable=SC2059
printf -- "$input" > "$work/in"
"$@" < "$work/in" > "$work/out" 2> "$work/err"
actual=$?

failed=0

case ",$status," in
  *",$actual,"*) ;;
  *) echo "FAIL: exit status $actual, expected $status" >&2; failed=1 ;;
esac
if [ "$has_output" -eq 1 ]; then
  # shellcheck disable=SC2059
  printf -- "$output" > "$work/expected"
  if ! cmp -s "$work/expected" "$work/out"; then
    echo "FAIL: standard output differs; expected, then actual:" >&2
    od -c "$work/expected" >&2
    od -c "$work/out" >&2
    failed=1
  fi
fi
if [ -n "$outpattern" ] && ! grep -q -e "$outpattern" "$work/out"; then
  echo "FAIL: standard output does not match '$outpattern':" >&2
  cat "$work/out" >&2
  failed=1
fi
if [ -n "$errpattern" ]; then
  if ! grep -q -e "$errpattern" "$work/err"; then
    echo "FAIL: standard error does not match '$errpattern':" >&2
    cat "$work/err" >&2
    failed=1
  fi
elif [ -s "$work/err" ] && [ -z "$everyline" ]; then
  echo "FAIL: unexpected standard error:" >&2
  cat "$work/err" >&2
  failed=1
fi
if [ -n "$everyline" ] && grep -v -q -e "$everyline" "$work/err"; then
  echo "FAIL: a line of standard error does not match '$everyline':" >&2
  cat "$work/err" >&2
  failed=1
fi
exit $failed
