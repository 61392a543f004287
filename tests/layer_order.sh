#!/bin/bash
# Checks that no #include in the source tree runs from a lower layer up.
# The layers, lowest first; a file may include its own layer and those below.
# Headers of the tools (q7lib/...) sit above every layer but the driver.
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
    # The tools build on the compiler's layers, so only the top layer, the
    # front ends, may use them.
    if (( target < 0 && own < ${#layers[@]} - 1 )); then
      echo "${file#"$src"/}: includes $included from outside the layers"
      status=1
    elif (( target > own )); then
      echo "${file#"$src"/}: includes $included from a higher layer"
      status=1
    fi
  done < <(grep -rH --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$folder")
done
exit $status
