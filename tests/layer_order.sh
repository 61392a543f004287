#!/bin/bash
# Checks that no #include in the source tree runs from a lower layer up.
# The layers, lowest first; a file may include its own layer and those below.
# A header from outside the layers (a tool's, q7lib/...) is refused in every
# layer: the tools build on the compiler, never the other way.
# Usage: layer_order.sh SRC_DIR; prints each upward, outside or relative
# include, exits 1 on any.
set -u
layers=(platform diagnostics scanner symbols codegen libraries parser compiler language_server driver)
src=${1:?usage: layer_order.sh SRC_DIR}

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    if [[ ${layers[$i]} == "$1" ]]; then echo "$i"; return; fi
  done
  echo -1
}

status=0
# The parser says what it emits and never spells an encoding: the byte
# sequences and opcodes are codegen's (its named emitters use them).
while IFS= read -r line; do
  echo "${line#"$src"/}: the parser spells an encoding"
  status=1
done < <(grep -rnH --include='*.h' --include='*.cpp' -E 'byte_sequences\.h|\b(seq|op)::' "$src/parser" 2>/dev/null)
for folder in "$src"/*/; do
  folder=$(basename "$folder")
  own=$(rank_of "$folder")
  if (( own < 0 )); then
    echo "$folder: a folder that is in no layer"
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    # A relative path would reach any folder unseen by the rank test below.
    if [[ $included == ../* || $included == */../* ]]; then
      echo "${file#"$src"/}: includes $included by a relative path"
      status=1
      continue
    fi
    [[ $included == */* ]] || continue
    target=$(rank_of "${included%%/*}")
    if (( target < 0 )); then
      echo "${file#"$src"/}: includes $included from outside the layers"
      status=1
    elif (( target > own )); then
      echo "${file#"$src"/}: includes $included from a higher layer"
      status=1
    fi
  done < <(grep -rH --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$folder")
done
exit $status
