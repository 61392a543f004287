#!/bin/sh
# Runs every program case of CASES in one headless DOSBox session and checks
# that each writes the same bytes to its redirected standard output, ends
# with the same exit status and writes the same files (NAME.after) as it
# does under dosrun on the same input, arguments and files.
#
# dosbox_crosscheck.sh RUN DOSRUN NASM CASES SCRATCH [TIMEOUT_SECONDS]
#
# Cases that dosrun stops by itself (a fault or a limit: its status file
# says "stop") are left out: there is no DOS behaviour to compare with, and
# DOSBox might never stop.
set -u
run=$1 dosrun=$2 nasm=$3 cases=$4 scratch=$5 limit=${6:-60}
. "$(dirname "$0")/harness_lib.sh"

command -v dosbox > /dev/null || { echo "FAIL: dosbox is not installed (scripts/install-deps)" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch/drive" "$scratch/home" || exit 1
drive=$scratch/drive
batch=$drive/RUNALL.BAT
: > "$batch"
line() { printf '%s\r\n' "$*" >> "$batch"; }

# Pass 1: build each case, run it under dosrun, and add it to the batch
# file under a short DOS name (P001 ...), in a folder of that name that
# holds its program, its input and its files.
failed=0 index=0 names=""
for name in $(list_cases "$cases"); do
  if ! build_case "$run" "$nasm" "$cases" "$name" "$scratch/build/$name"; then
    echo "FAIL $name: no program to cross-check" >&2
    failed=1
    continue
  fi
  input=/dev/null
  [ -f "$cases/$name.in" ] && input=$cases/$name.in
  tail=$(case_tail "$cases" "$name")
  if [ -n "$tail" ]; then set -- "${tail# }"; else set --; fi
  (cd "$scratch/build/$name" &&
    "$dosrun" --status-file dosrun.status "$program" "$@" < "$input" > dosrun.out 2> dosrun.err)
  status=$?
  if grep -q '^stop' "$scratch/build/$name/dosrun.status" 2> /dev/null; then
    echo "note: dosrun stops $name by itself (status $status); not cross-checked"
    continue
  fi
  index=$((index + 1))
  short=$(printf 'P%03d' "$index")
  names="$names $short:$name:$status"
  mkdir "$drive/$short" || exit 1
  if [ -d "$cases/$name.files" ]; then cp -R "$cases/$name.files/." "$drive/$short/" || exit 1; fi
  cp "$scratch/build/$name/$program" "$drive/$short/$short.COM" || exit 1
  cp "$input" "$drive/$short/$short.IN" || exit 1
  line "CD \\$short"
  line "$short$tail <$short.IN >$short.OUT"
  # Exactly this status: at least it, and (unless 255) not more.
  [ "$status" -lt 255 ] && line "IF ERRORLEVEL $((status + 1)) GOTO B$short"
  line "IF ERRORLEVEL $status GOTO G$short"
  line ":B$short"
  line "ECHO bad>$short.ST"
  line "GOTO N$short"
  line ":G$short"
  line "ECHO ok>$short.ST"
  line ":N$short"
  line "CD \\"
done
if [ "$index" -eq 0 ]; then
  echo "FAIL: no program cases to cross-check in $cases" >&2
  exit 1
fi
line "ECHO done>DONE.TXT"

# Pass 2: one DOSBox session runs the batch file and exits.
cat > "$scratch/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
mididevice=none
[autoexec]
mount c "$drive"
c:
call RUNALL.BAT
exit
CONF
HOME=$scratch/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 10 "$limit" dosbox -conf "$scratch/dosbox.conf" -exit \
  > "$scratch/dosbox.log" 2>&1 < /dev/null
dosbox_status=$?
if [ "$dosbox_status" -eq 124 ] || [ "$dosbox_status" -eq 137 ]; then
  echo "FAIL: DOSBox did not finish within $limit seconds (log: $scratch/dosbox.log)" >&2
  failed=1
elif [ ! -f "$drive/DONE.TXT" ]; then
  echo "FAIL: the DOSBox session stopped before the end of its batch file" \
    "(status $dosbox_status, log: $scratch/dosbox.log):" >&2
  tail -n 5 "$scratch/dosbox.log" >&2
  failed=1
fi

# Pass 3: compare.
for entry in $names; do
  short=${entry%%:*} rest=${entry#*:}
  name=${rest%%:*} status=${rest#*:}
  folder=$drive/$short
  if [ ! -f "$folder/$short.OUT" ]; then
    echo "FAIL $name: DOSBox did not run it ($short.COM gave no output file)" >&2
    failed=1
    continue
  fi
  if ! cmp -s "$scratch/build/$name/dosrun.out" "$folder/$short.OUT"; then
    show_difference "FAIL $name: DOSBox and dosrun wrote different bytes" \
      dosrun "$scratch/build/$name/dosrun.out" DOSBox "$folder/$short.OUT"
    failed=1
  fi
  check_written_files "$cases" "$name" "$folder" "$name under DOSBox" || failed=1
  if [ "$(tr -d ' \r\n' < "$folder/$short.ST" 2> /dev/null)" != "ok" ]; then
    echo "FAIL $name: under DOSBox the exit status was not $status as under dosrun" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "DOSBox and dosrun agree on $index programs"
exit $failed
