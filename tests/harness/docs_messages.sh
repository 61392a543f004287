#!/bin/sh
# Checks that the message table of the language reference lists every
# message the compiler can print. The messages are the first string literals
# handed to Fatal, FatalAt, Warn or any function or constructor whose name
# ends in Error (StatementError, ConfigError) anywhere under SRC; a message
# built from a fixed text and a name ("undefined identifier " + name) counts
# by its fixed text. The table is every row of the section
# "## Messages" of LANGUAGE; its first cell, without backticks, is the
# message, and it must contain the fixed text. The findings of the look
# into library files (libraries/inspection) are the library inspector's,
# shown by q7lib and inside q7c's library-hazard warning: not in the table.
#
# docs_messages.sh SRC LANGUAGE
set -u
src=$1 language=$2

messages=$(
  find "$src" -path '*/libraries/inspection' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort |
  while read -r file; do
    # Calls may span lines; a call without a literal before its first ";"
    # (Fatal(ctx, message)) hands on a message made elsewhere, and a brace
    # ends the search too, so a function's definition is not taken for a call.
    tr '\n' ' ' < "$file" |
      grep -o -E '\b[A-Za-z_]*(Fatal|FatalAt|Warn|Error) *\([^";{}]*"([^"\\]|\\.)*"' |
      sed -E 's/^[^"]*"//; s/"$//; s/\\"/"/g'
  done | sort -u
)
if [ -z "$messages" ]; then
  echo "FAIL: found no Fatal, FatalAt, Warn or ...Error message under $src" >&2
  exit 1
fi

table=$(awk '
  /^## / { inside = ($0 ~ /^## Messages[ \t]*$/); next }
  inside && /^\|/ {
    cell = $0; sub(/^\|[ \t]*/, "", cell); sub(/[ \t]*\|.*$/, "", cell)
    gsub(/`/, "", cell)
    if (cell != "" && cell !~ /^-+$/ && cell != "Message") print cell
  }' "$language")
if [ -z "$table" ]; then
  echo "FAIL: $language has no table under \"## Messages\"" >&2
  exit 1
fi

missing=0
printf '%s\n' "$messages" | {
  while IFS= read -r message; do
    if ! printf '%s\n' "$table" | awk -v m="$message" 'index($0, m) { found = 1 } END { exit !found }'; then
      echo "FAIL: the message \"$message\" has no row in the \"## Messages\" table of $language" >&2
      missing=1
    fi
  done
  exit $missing
}
