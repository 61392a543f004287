#!/bin/sh
# Compiles and runs every Q7 example of the documentation, so that the docs
# cannot drift from what the tools do. In each DOCS/*.md, fenced blocks are
# taken in order:
#
#   ```q7 [FILE]      a source, written as FILE (default example.q7);
#   ```input          optional, right after it: the program's standard input;
#   ```output [status=N]  right after it: compile FILE, run the .COM under
#                     dosrun and compare its standard output (CRs dropped, a
#                     final line end added when missing) with the block and
#                     its exit status with N (default 0);
#   ```report         right after it instead: the compile must fail with
#                     status 1 and print exactly the block (after the empty
#                     line that starts every report).
#
# A q7 block followed by none of these is a file that later examples of the
# same page use; it needs its FILE name. A LIBRARY source is compiled where
# it stands (`lib/shapes.q7` gives `lib/shapes.LIB`). Each page gets a folder
# of its own with a q7x86.cfg whose "library" key names lib and LIBRARY_DIR.
#
# With Q7C set (the path of q7c), every example that compiles and runs as
# shown is compiled with q7c too, which must print nothing: no warning of
# q7c is a false alarm on a program that does what its page says. An example
# that shows a trap on purpose marks its block `output q7c-warns`.
#
# docs_examples.sh RUN DOSRUN DOCS SCRATCH
set -u
run=$1 dosrun=$2 docs=$3 scratch=$4
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1

# Splits a page into SCRATCH/blocks/NNN.body with NNN.info ("LINE TAG [FILE]").
split_blocks() {
  awk -v out="$1" '
    function flush() { close(body) }
    !open && /^[ \t]*```[a-z0-9]+/ {
      indent = $0; sub(/```.*/, "", indent)
      info = $0; sub(/^[ \t]*```/, "", info)
      n++; body = sprintf("%s/%03d.body", out, n)
      printf "" > body
      printf "%d %s\n", NR, info > sprintf("%s/%03d.info", out, n)
      close(sprintf("%s/%03d.info", out, n))
      open = 1; next
    }
    !open && /^[ \t]*```/ { skipping = !skipping; next }
    skipping { next }
    open && /^[ \t]*```[ \t]*$/ { flush(); open = 0; next }
    open {
      line = $0
      if (indent != "" && index(line, indent) == 1) line = substr(line, length(indent) + 1)
      print line > body
    }
  ' "$2"
}

# The file in folder $1 named $2 without regard to case.
find_ignoring_case() {
  wanted=$(printf '%s' "$2" | tr '[:lower:]' '[:upper:]')
  for candidate in "$1"/*; do
    base=${candidate##*/}
    if [ -f "$candidate" ] && [ "$(printf '%s' "$base" | tr '[:lower:]' '[:upper:]')" = "$wanted" ]; then
      printf '%s' "$candidate"
      return 0
    fi
  done
  return 1
}

failed=0 examples=0
fail() {
  echo "FAIL $page:$line: $*" >&2
  failed=1
}

for page_file in "$docs"/*.md; do
  [ -f "$page_file" ] || continue
  page=${page_file##*/}
  folder=$scratch/${page%.md}
  work=$folder/work
  mkdir -p "$folder/blocks" "$work/lib" || exit 1
  printf 'library\r\nlib;%s\r\n' "${LIBRARY_DIR:-lib}" > "$work/q7x86.cfg"
  split_blocks "$folder/blocks" "$page_file"

  pending=""   # the q7 block that waits for its input, output or report
  input=/dev/null
  for info in "$folder"/blocks/*.info; do
    [ -f "$info" ] || continue
    body=${info%.info}.body
    read -r line tag file < "$info"
    case $tag in
      q7)
        if [ -n "$pending" ]; then
          line=$pending_line
          [ -n "$pending_file" ] || fail "a q7 block needs an output or report block after it, or a file name"
        fi
        file=${file:-}
        pending=$body pending_line=$line pending_file=$file input=/dev/null
        target=${file:-example.q7}
        mkdir -p "$work/$(dirname "$target")" && cp "$body" "$work/$target" || exit 1
        if [ -n "$file" ] && grep -q '^LIBRARY' "$body"; then
          (cd "$work" && "$run" "$target" < /dev/null > "$folder/compile.txt" 2>&1) ||
            { fail "the library $target does not compile:"; cat "$folder/compile.txt" >&2; }
        fi
        ;;
      input)
        [ -n "$pending" ] || { fail "an input block belongs right after a q7 block"; continue; }
        input=$body
        ;;
      output | report)
        [ -n "$pending" ] || { fail "an $tag block belongs right after a q7 block"; continue; }
        examples=$((examples + 1))
        target=${pending_file:-example.q7}
        (cd "$work" && "$run" "$target" < /dev/null > "$folder/compile.txt" 2>&1)
        status=$?
        if [ "$tag" = report ]; then
          if [ "$status" -ne 1 ]; then
            fail "the compile of $target exits with $status, the example shows an error"
          else
            sed '1{/^$/d;}' "$folder/compile.txt" > "$folder/report.txt"
            diff -u "$body" "$folder/report.txt" > "$folder/diff.txt" ||
              { fail "the report differs from the block (- shown, + printed):"; cat "$folder/diff.txt" >&2; }
          fi
        elif [ "$status" -ne 0 ]; then
          fail "$target does not compile:"; cat "$folder/compile.txt" >&2
        else
          case $file in *q7c-warns*) warns=1 ;; *) warns=0 ;; esac
          file=$(printf "%s" "${file%q7c-warns}" | tr -d " ")
          if [ -n "${Q7C:-}" ] && [ "$warns" = 0 ]; then
            (cd "$work" && "$Q7C" -o q7c-check.com "$target" < /dev/null > "$folder/q7c.txt" 2>&1)
            [ -s "$folder/q7c.txt" ] && { fail "q7c warns of $target:"; cat "$folder/q7c.txt" >&2; }
          fi
          want=0
          case $file in status=*) want=${file#status=} ;; esac
          stem=${target%.*}
          program=$(find_ignoring_case "$work/$(dirname "$stem")" "${stem##*/}.COM") ||
            { fail "compiling $target left no .COM"; pending=""; continue; }
          (cd "$work" && "$dosrun" "$program" < "$input" > "$folder/stdout.bin" 2> "$folder/stderr.txt")
          status=$?
          tr -d '\r' < "$folder/stdout.bin" > "$folder/stdout.txt"
          if [ -s "$folder/stdout.txt" ] && [ "$(tail -c 1 "$folder/stdout.txt" | od -An -c | tr -d ' ')" != '\n' ]; then
            echo >> "$folder/stdout.txt"
          fi
          [ "$status" = "$want" ] ||
            { fail "$target ends with status $status, the example shows $want:"; cat "$folder/stderr.txt" >&2; }
          diff -u "$body" "$folder/stdout.txt" > "$folder/diff.txt" ||
            { fail "the output differs from the block (- shown, + printed):"; cat "$folder/diff.txt" >&2; }
        fi
        pending=""
        ;;
    esac
  done
  if [ -n "$pending" ] && [ -z "$pending_file" ]; then
    line=$pending_line
    fail "a q7 block needs an output or report block after it, or a file name"
  fi
done

if [ "$examples" -eq 0 ]; then
  echo "FAIL: no q7 example with its output found in $docs" >&2
  exit 1
fi
exit $failed
