#!/bin/sh
# One end-to-end program case: builds CASES/NAME into a .COM file in a
# scratch folder (see build_case in harness_lib.sh), runs it with dosrun on
# NAME.in (or no input) with the arguments of NAME.args (one a line, or
# none) and compares its standard output byte for byte with NAME.out, its
# exit status with NAME.status (default 0) and the files it wrote with
# those of the folder NAME.after (when there is one). The program then runs
# again with --engine interp, from the folder as it was before the first
# run, and must do exactly the same.
#
# program_case.sh RUN DOSRUN NASM CASES NAME SCRATCH
set -u
run=$1 dosrun=$2 nasm=$3 cases=$4 name=$5 scratch=$6
. "$(dirname "$0")/harness_lib.sh"

fail() {
  echo "FAIL $name: $*" >&2
  exit 1
}

build_case "$run" "$nasm" "$cases" "$name" "$scratch" || fail "no program to run"
input=/dev/null
[ -f "$cases/$name.in" ] && input=$cases/$name.in
tail=$(case_tail "$cases" "$name")
# dosrun puts one blank before its argument: the tail as DOS would pass it.
if [ -n "$tail" ]; then set -- "${tail# }"; else set --; fi
interp=$scratch.interp
rm -rf "$interp" && cp -R "$scratch" "$interp"
(cd "$scratch" && "$dosrun" "$program" "$@" < "$input" > stdout.bin 2> stderr.txt)
status=$?
(cd "$interp" && "$dosrun" --engine interp "$program" "$@" < "$input" > stdout.bin 2> stderr.txt)
interp_status=$?

failed=0
want=$(expected_status "$cases" "$name")
if [ "$status" != "$want" ]; then
  echo "FAIL $name: exit status $status, expected $want" >&2
  failed=1
fi
if ! cmp -s "$cases/$name.out" "$scratch/stdout.bin"; then
  show_difference "FAIL $name: standard output differs from $name.out" \
    expected "$cases/$name.out" actual "$scratch/stdout.bin"
  failed=1
fi
check_written_files "$cases" "$name" "$scratch" || failed=1
if [ "$interp_status" != "$status" ]; then
  echo "FAIL $name: exit status $interp_status with --engine interp, $status without" >&2
  failed=1
fi
for stream in stdout.bin stderr.txt; do
  if ! cmp -s "$scratch/$stream" "$interp/$stream"; then
    show_difference "FAIL $name: $stream differs with --engine interp" \
      own "$scratch/$stream" interp "$interp/$stream"
    failed=1
  fi
done
check_written_files "$cases" "$name" "$interp" "$name (--engine interp)" || failed=1
if [ "$failed" -ne 0 ] && [ -s "$scratch/stderr.txt" ]; then
  echo "dosrun's standard error:" >&2
  cat "$scratch/stderr.txt" >&2
fi
exit $failed
