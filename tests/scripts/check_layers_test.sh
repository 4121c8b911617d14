#!/usr/bin/env bash
# The layer check passes on a tree whose includes point down only, and fails, naming the
# file and the include, on a planted upward include and on the GUI logic included outside
# the GUI.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/search" "$tree/gui/core" "$tree/solve" "$tree/app"
printf '#include "core/rules.h"\n#include <vector>\n' >"$tree/search/node.cpp"
printf '#include "platform/sync.h"\n' >"$tree/core/rules.h"
printf '#include "search/node.h"\n' >"$tree/solve/run.cpp"
"$check" "$tree" || { echo "a clean tree was refused"; exit 1; }

printf '#include "core/rules.h"\n#include "search/node.h"\n' >"$tree/core/rules.cpp"
if out=$("$check" "$tree"); then echo "an upward include passed"; exit 1; fi
grep -q '^core/rules.cpp:2: includes "search/node.h"' <<<"$out" || { echo "unexpected report: $out"; exit 1; }
rm "$tree/core/rules.cpp"

printf '#include "gui/core/layout.h"\n' >"$tree/app/shown.cpp"
if out=$("$check" "$tree"); then echo "the GUI's logic included outside the GUI passed"; exit 1; fi
grep -q '^app/shown.cpp:1: includes "gui/core/layout.h" from outside the GUI' <<<"$out" || { echo "unexpected report: $out"; exit 1; }
echo "check-layers: 3 passed, 0 failed"
