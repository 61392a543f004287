#!/bin/sh
# The manual pages take their options, warnings and exit statuses from the
# tables of docs/tools.md (docs/man/tools-tables.lua). This makes each page
# as make install does, and checks that what it lists is what the tool's
# --help lists: the same options, the same warning names, the same statuses.
#
# man_pages.sh DOCS_DIR SCRATCH TOOL=BINARY...
set -u
docs=$1 scratch=$2
shift 2
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0

fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

# The lines of section $2 of the plain-text page $1 that start a definition.
# A term is a line of its own with its definition, indented, after a blank.
terms() {
  awk -v section="$2" '
    /^[A-Z][A-Z ]+$/ { inside = ($0 == section); next }
    inside { line[++n] = $0 }
    END { for (i = 1; i + 2 <= n; i++)
            if (line[i] ~ /^[^ ]/ && line[i + 1] == "" && line[i + 2] ~ /^    /) print line[i] }' "$1"
}

# The options (-x, --long, -Wno-NAME) named in the text on standard input.
options() {
  grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | sed 's/^[ ,]*//; s/=.*//' | sort -u
}

# Compares two sorted lists, naming what only one of them holds.
same() {
  what=$1 expected=$2 shown=$3
  missing=$(comm -23 "$expected" "$shown" | tr '\n' ' ')
  extra=$(comm -13 "$expected" "$shown" | tr '\n' ' ')
  [ -z "$missing" ] || fail "$what: --help has $missing but docs/tools.md does not"
  [ -z "$extra" ] || fail "$what: docs/tools.md has $extra but --help does not"
}

for page in "$docs"/man/*.1.md; do
  tool=$(basename "$page" .1.md)
  plain=$scratch/$tool.txt
  if ! pandoc -t plain --lua-filter "$docs/man/tools-tables.lua" "$page" -o "$plain" 2> "$scratch/$tool.err" ||
     ! pandoc -s -t man --lua-filter "$docs/man/tools-tables.lua" "$page" -o "$scratch/$tool.1" 2>> "$scratch/$tool.err"; then
    fail "$tool.1.md: $(cat "$scratch/$tool.err")"
    continue
  fi
  grep -q '<!--' "$plain" && fail "$tool.1.md: a table marker was left in the page"
  binary=
  for pair in "$@"; do
    [ "${pair%%=*}" = "$tool" ] && binary=${pair#*=}
  done
  [ -n "$binary" ] || continue
  "$binary" --help > "$scratch/$tool.help" || fail "$tool --help failed"

  { sed -n '/^Options:/,/^$/p' "$scratch/$tool.help" | grep '^  -' | sed 's/^  //; s/  .*//; s/ [A-Z].*//'
    grep '^Warnings' "$scratch/$tool.help"; } | options > "$scratch/$tool.help-options"
  terms "$plain" OPTIONS | options > "$scratch/$tool.page-options"
  [ -s "$scratch/$tool.page-options" ] || fail "$tool.1.md: no options"
  same "$tool options" "$scratch/$tool.help-options" "$scratch/$tool.page-options"

  if grep -q '^Warnings' "$scratch/$tool.help"; then
    sed -n '/^Warnings/,/^$/p' "$scratch/$tool.help" | sed -n 's/^  \([a-z-]*\).*/\1/p' | sort > "$scratch/$tool.help-warnings"
    terms "$plain" WARNINGS | sort > "$scratch/$tool.page-warnings"
    same "$tool warnings" "$scratch/$tool.help-warnings" "$scratch/$tool.page-warnings"
  fi
  if grep -q '^Exit status:' "$scratch/$tool.help"; then
    sed -n '/^Exit status:/,/^Usage:/p' "$scratch/$tool.help" | grep -v '^Usage:' |
      grep -oE '\b[0-9]+\b' | sort -u > "$scratch/$tool.help-statuses"
    terms "$plain" 'EXIT STATUS' | sort -u > "$scratch/$tool.page-statuses"
    same "$tool exit statuses" "$scratch/$tool.help-statuses" "$scratch/$tool.page-statuses"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "the manual pages agree with docs/tools.md and --help"
