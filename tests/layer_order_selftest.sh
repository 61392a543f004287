#!/bin/bash
# The layer check finds an upward include and names it, and passes a tree
# whose includes all run downward.
set -u
check=${1:?usage: layer_order_selftest.sh LAYER_ORDER_SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scanner" "$tree/parser/statements"
printf '#include "platform/files.h"\n#include <vector>\n' >"$tree/scanner/scanner.cpp"
printf '#include "scanner/scanner.h"\n' >"$tree/parser/statements/loops.cpp"
if ! out=$("$check" "$tree"); then echo "a clean tree failed: $out"; exit 1; fi
printf '#include "parser/context.h"\n' >>"$tree/scanner/scanner.cpp"
if out=$("$check" "$tree"); then echo "an upward include passed"; exit 1; fi
expected="scanner/scanner.cpp: includes parser/context.h from a higher layer"
if [[ $out != "$expected" ]]; then echo "reported '$out', expected '$expected'"; exit 1; fi
mkdir "$tree/misc"
if out=$("$check" "$tree"); then echo "a folder outside the layers passed"; exit 1; fi
