#!/bin/bash
# The layer check finds an upward, a relative or a tool's include and names
# it, and passes a tree whose includes all run downward.
set -u
check=${1:?usage: layer_order_selftest.sh LAYER_ORDER_SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# Runs the check, which must fail and report exactly $2; $1 says what passed.
expect_refused() {
  local out
  if out=$("$check" "$tree"); then echo "$1"; exit 1; fi
  if [[ $out != "$2" ]]; then echo "reported '$out', expected '$2'"; exit 1; fi
}

mkdir -p "$tree/scanner" "$tree/parser/statements"
printf '#include "platform/files.h"\n#include <vector>\n' >"$tree/scanner/scanner.cpp"
printf '#include "scanner/scanner.h"\n' >"$tree/parser/statements/loops.cpp"
if ! out=$("$check" "$tree"); then echo "a clean tree failed: $out"; exit 1; fi
printf '#include "parser/context.h"\n' >>"$tree/scanner/scanner.cpp"
expect_refused "an upward include passed" "scanner/scanner.cpp: includes parser/context.h from a higher layer"
printf '#include "scanner/scanner.h"\n' >"$tree/scanner/scanner.cpp"
printf '#include "../../parser/context.h"\n' >"$tree/parser/statements/loops.cpp"
expect_refused "a relative include passed" "parser/statements/loops.cpp: includes ../../parser/context.h by a relative path"
printf '#include "scanner/scanner.h"\n' >"$tree/parser/statements/loops.cpp"
mkdir -p "$tree/driver"
printf '#include "parser/context.h"\n' >"$tree/driver/front_end.cpp"
if ! out=$("$check" "$tree"); then echo "the driver may use every layer, but: $out"; exit 1; fi
printf '#include "q7lib/inspector.h"\n' >>"$tree/driver/front_end.cpp"
expect_refused "a tool's header in the driver passed" "driver/front_end.cpp: includes q7lib/inspector.h from outside the layers"
printf '#include "parser/context.h"\n' >"$tree/driver/front_end.cpp"
printf '#include "q7lib/inspector.h"\n' >>"$tree/parser/statements/loops.cpp"
expect_refused "a tool's header below the driver passed" "parser/statements/loops.cpp: includes q7lib/inspector.h from outside the layers"
printf '#include "scanner/scanner.h"\n' >"$tree/parser/statements/loops.cpp"
mkdir "$tree/misc"
if out=$("$check" "$tree"); then echo "a folder outside the layers passed"; exit 1; fi
