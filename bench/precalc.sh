#!/bin/sh
# Whole-run benchmark of the table generation: `quarnel precalc` of K+R v K, K+Q v K and
# K+B+N v K, each with 1 and with 32 worker threads, in a scratch start directory. Prints
# the wall-clock time of each run and the longest mate the table holds. Run from the
# repository; builds the release program when it is missing.
#   bench/precalc.sh [types...] (default: R Q BN)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
program=$repo/build/release/bin/quarnel
if [ ! -x "$program" ]; then
    (cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" >/dev/null)
fi
types=${*:-R Q BN}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-6s %8s %12s  %s\n' type threads "time (ms)" result
for type in $types; do
    for threads in 1 32; do
        rm -rf "$work/Precalc"
        start=$(date +%s%N)
        result=$(cd "$work" && "$program" precalc "$type" --threads "$threads" 2>/dev/null) || result="failed"
        end=$(date +%s%N)
        printf '%-6s %8s %12s  %s\n' "$type" "$threads" "$(( (end - start) / 1000000 ))" "$result"
    done
done
