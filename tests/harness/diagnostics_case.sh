#!/bin/sh
# One diagnostics case: compiles CASES/NAME.q7 with RUN in a scratch folder
# and checks that the compiler's standard output is exactly NAME.report,
# that it exits with status 1, and that it leaves nothing behind: no
# target file of any name, no temporary file. The files of the folder
# CASES/NAME.files (sources the case uses) are put beside it first and must
# come through unchanged.
#
# diagnostics_case.sh RUN CASES NAME SCRATCH
set -u
run=$1 cases=$2 name=$3 scratch=$4
. "$(dirname "$0")/harness_lib.sh"

work=$scratch/work
actual=$scratch/report.txt
rm -rf "$scratch" && mkdir -p "$work" || exit 1
cp "$cases/$name.q7" "$work/" || exit 1
given=$cases/$name.files
if [ -d "$given" ]; then
  cp -R "$given/." "$work/" || exit 1
fi
(cd "$work" && "$run" "$name.q7" < /dev/null > "$actual" 2> "$scratch/stderr.txt")
status=$?

failed=0
if [ "$status" -ne 1 ]; then
  echo "FAIL $name: exit status $status, expected 1" >&2
  failed=1
fi
if ! cmp -s "$cases/$name.report" "$actual"; then
  show_difference "FAIL $name: the report differs from $name.report" \
    expected "$cases/$name.report" actual "$actual"
  failed=1
fi
left=$(cd "$work" && ls -A | grep -v -x -F "$name.q7")
if [ -d "$given" ]; then
  for file in $(cd "$given" && ls -A); do
    cmp -s "$given/$file" "$work/$file" || { echo "FAIL $name: the compiler changed $file" >&2; failed=1; }
    left=$(printf '%s\n' "$left" | grep -v -x -F "$file")
  done
fi
if [ -n "$left" ]; then
  echo "FAIL $name: the compiler left files behind:" $left >&2
  failed=1
fi
exit $failed
