# Sourced by the harness scripts: what they share.
#
# build_case RUN NASM CASES NAME FOLDER
#   Makes FOLDER anew and produces the case's program in it, from the first
#   of CASES/NAME.q7 (compiled with RUN, which must succeed and leave
#   NAME.COM in any case), CASES/NAME.asm (assembled with NASM) or
#   CASES/NAME.com (copied). Sets `program` to the file's name in FOLDER.
#   Returns non-zero with a message on stderr when there is no program.
#   A q7x86.cfg whose "library" key names LIBRARY_DIR, when that is set
#   and exists, lets compiled cases use the project's compiled libraries.
#   It names no module folder: a use of a library must find its .LIB and
#   never its source.
#   Companions of a compiled case: CASES/NAME.LIB.lib.q7 is compiled first
#   (in a folder of its own) to LIB.LIB beside the case, and CASES/NAME.SRC.q7
#   is copied there as SRC.q7, a source that the case uses in place.
#   The files of the folder CASES/NAME.files, when there
#   is one, are put beside the program: the files it reads.

# The name of the file in the current folder that is $1 without regard to
# case, or nothing.
find_ignoring_case() {
  wanted=$(printf '%s' "$1" | tr '[:lower:]' '[:upper:]')
  for candidate in * .[!.]*; do
    [ -f "$candidate" ] || continue
    if [ "$(printf '%s' "$candidate" | tr '[:lower:]' '[:upper:]')" = "$wanted" ]; then
      printf '%s' "$candidate"
      return 0
    fi
  done
  return 1
}

# Compiles or copies the companions of case NAME into FOLDER (see above).
build_companions() {
  c_run=$1 c_cases=$2 c_name=$3 c_folder=$4
  for c_source in "$c_cases/$c_name".*.q7; do
    [ -f "$c_source" ] || continue
    c_part=${c_source#"$c_cases/$c_name".}
    case $c_part in
      *.lib.q7)
        c_lib=${c_part%.lib.q7}
        mkdir -p "$c_folder/$c_lib.build" || return 1
        cp "$c_source" "$c_folder/$c_lib.build/$c_lib.q7" || return 1
        [ -f "$c_folder/q7x86.cfg" ] && cp "$c_folder/q7x86.cfg" "$c_folder/$c_lib.build/"
        if ! (cd "$c_folder/$c_lib.build" && "$c_run" "$c_lib.q7" < /dev/null > compile.txt 2>&1); then
          echo "compiling the companion $c_lib.q7 failed; the compiler said:" >&2
          cat "$c_folder/$c_lib.build/compile.txt" >&2
          return 1
        fi
        c_file=$(cd "$c_folder/$c_lib.build" && find_ignoring_case "$c_lib.LIB") || {
          echo "compiling the companion $c_lib.q7 left no $c_lib.LIB" >&2
          return 1
        }
        cp "$c_folder/$c_lib.build/$c_file" "$c_folder/$c_lib.LIB" || return 1
        ;;
      *)
        cp "$c_source" "$c_folder/$c_part" || return 1
        ;;
    esac
  done
  return 0
}

build_case() {
  b_run=$1 b_nasm=$2 b_cases=$3 b_name=$4 b_folder=$5
  rm -rf "$b_folder" && mkdir -p "$b_folder" || return 1
  if [ -f "$b_cases/$b_name.q7" ]; then
    cp "$b_cases/$b_name.q7" "$b_folder/" || return 1
    if [ -n "${LIBRARY_DIR:-}" ] && [ -d "$LIBRARY_DIR" ]; then
      printf 'library\r\n%s\r\n' "$LIBRARY_DIR" > "$b_folder/q7x86.cfg"
    fi
    build_companions "$b_run" "$b_cases" "$b_name" "$b_folder" || return 1
    if ! (cd "$b_folder" && "$b_run" "$b_name.q7" < /dev/null > compile.txt 2>&1); then
      echo "compiling $b_name.q7 failed; the compiler said:" >&2
      cat "$b_folder/compile.txt" >&2
      return 1
    fi
    program=$(cd "$b_folder" && find_ignoring_case "$b_name.COM") || {
      echo "compiling $b_name.q7 left no $b_name.COM; the compiler said:" >&2
      cat "$b_folder/compile.txt" >&2
      return 1
    }
  elif [ -f "$b_cases/$b_name.asm" ]; then
    program=$b_name.COM
    "$b_nasm" -f bin -i "$b_cases/" -o "$b_folder/$program" "$b_cases/$b_name.asm" || {
      echo "assembling $b_name.asm failed" >&2
      return 1
    }
  elif [ -f "$b_cases/$b_name.com" ]; then
    program=$b_name.COM
    cp "$b_cases/$b_name.com" "$b_folder/$program" || return 1
  else
    echo "case $b_name has no .q7, .asm or .com program" >&2
    return 1
  fi
  if [ -d "$b_cases/$b_name.files" ]; then
    cp -R "$b_cases/$b_name.files/." "$b_folder/" || return 1
  fi
  return 0
}

# The program's arguments, CASES/NAME.args (one a line), as one line of
# text: each argument after one blank, as DOS passes them in the command
# tail. Nothing when the case has no arguments.
case_tail() {
  [ -f "$1/$2.args" ] || return 0
  while IFS= read -r argument || [ -n "$argument" ]; do
    printf ' %s' "$argument"
  done < "$1/$2.args"
}

# Checks the files that the program must have written: each file of
# CASES/NAME.after must be in FOLDER (its name without regard to case)
# with the same bytes. Says what differs on stderr, naming the case LABEL
# (default NAME); non-zero then.
check_written_files() {
  [ -d "$1/$2.after" ] || return 0
  c_failed=0 c_label=${4:-$2}
  for wanted in "$1/$2.after"/*; do
    [ -f "$wanted" ] || continue
    c_base=$(basename "$wanted")
    if ! c_found=$(cd "$3" && find_ignoring_case "$c_base"); then
      echo "FAIL $c_label: the program wrote no $c_base" >&2
      c_failed=1
    elif ! cmp -s "$wanted" "$3/$c_found"; then
      show_difference "FAIL $c_label: the program wrote another $c_base" \
        expected "$wanted" actual "$3/$c_found"
      c_failed=1
    fi
  done
  return $c_failed
}

# The names of the program cases in CASES: every NAME.out beside a program.
list_cases() {
  for expected in "$1"/*.out; do
    [ -f "$expected" ] || continue
    case_name=$(basename "$expected" .out)
    for kind in q7 asm com; do
      if [ -f "$1/$case_name.$kind" ]; then
        printf '%s\n' "$case_name"
        break
      fi
    done
  done
}

# The exit status a case expects: NAME.status, else 0.
expected_status() {
  if [ -f "$1/$2.status" ]; then tr -d ' \r\n' < "$1/$2.status"; else printf '0'; fi
}

# Shows two files that should have been equal: WHAT, then the first lines
# of each as od -c, labelled.
show_difference() {
  echo "$1; $2, then $4:" >&2
  od -c "$3" | head -n 16 >&2
  echo "--" >&2
  od -c "$5" | head -n 16 >&2
}
