#!/bin/sh
# Whole-run benchmark of the solver: the regression test over the public problem set
# (direct mates with their keys as answers). Prints each result line, the total time and
# the time per stipulation length. Run from the repository; builds the release program
# when it is missing.
#   bench/solve.sh [problems.cp] [--quick]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
problems=${1:-$repo/../shared/bench/public.cp}
quick=${2:-}
program=$repo/build/release/bin/quarnel
if [ ! -x "$program" ]; then
    (cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" >/dev/null)
fi
case $problems in /*) ;; *) problems=$(pwd)/$problems ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s%N)
(cd "$work" && "$program" regress "$problems" $quick) || true
end=$(date +%s%N)

echo
echo "Total: $(( (end - start) / 1000000 )) ms (wall clock, including start-up)"
# Stipulation of every problem number, then the times of the result lines by stipulation.
awk '
    FNR == NR {
        if (match($0, /^[0-9]+[ \t]+#[0-9]+/)) {
            split(substr($0, RSTART, RLENGTH), f, /[ \t]+#/)
            moves[f[1]] = f[2]
        }
        next
    }
    match($0, /(Test #|Prob\.#)[0-9]+ M/) {
        id = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", id)
        if (match($0, /\([0-9]+ msec\)/)) {
            ms = substr($0, RSTART + 1, RLENGTH - 7) + 0
            n = moves[id]; total[n] += ms; count[n]++
            if ($0 ~ / ok /) ok[n]++
            else if ($0 ~ / stopped /) stopped[n]++
            else if ($0 ~ /Prob\.#/) info[n]++
        }
    }
    / failed:/ {
        id = $0; sub(/.*Test #/, "", id); sub(/ .*/, "", id)
        failed[moves[id]]++
    }
    END {
        printf "%-6s %9s %6s %4s %7s %6s %4s\n", "moves", "ms", "count", "ok", "failed", "stopped", "info"
        for (n = 1; n <= 300; n++)
            if (n in count || n in failed)
                printf "#%-5d %9d %6d %4d %7d %6d %4d\n", n, total[n], count[n] + failed[n], ok[n], failed[n], stopped[n], info[n]
    }
' "$problems" "$work/RegressionTest.log"
