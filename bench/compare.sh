#!/usr/bin/env bash
# Times two builds of the benchmarks side by side: the runs alternate (old, new,
# old, new, ...) so that both see the same load on a shared machine, and each
# benchmark is reported as the median of its runs, with the lowest and highest
# run (the spread) beside it.
#
#   bash bench/compare.sh OLD_BENCH NEW_BENCH [runs] [filter]
#
# OLD_BENCH and NEW_BENCH are gravemire_bench programs of Release builds; runs
# defaults to 7 (at least 5), filter to every benchmark.

set -u -o pipefail

[[ $# -ge 2 ]] || { echo "usage: bash bench/compare.sh OLD_BENCH NEW_BENCH [runs] [filter]" >&2; exit 2; }
OLD=$1
NEW=$2
RUNS=${3:-7}
FILTER=${4:-.}
[[ $RUNS -ge 5 ]] || { echo "at least 5 runs: fewer tell nothing about the spread" >&2; exit 2; }
for b in "$OLD" "$NEW"; do [[ -x $b ]] || { echo "no benchmark program at $b" >&2; exit 2; }; done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-compare.XXXXXX") || exit 1
trap 'rm -rf -- "$WORK"' EXIT

# One run: "build benchmark microseconds" lines, from the CSV report.
run() {
    "$2" --benchmark_filter="$FILTER" --benchmark_out="$WORK/run.csv" --benchmark_out_format=csv >/dev/null 2>&1 || return 1
    awk -F, -v build="$1" '$1 ~ /^"?BM_/ {
            name = $1; gsub(/"/, "", name)
            scale = ($5 ~ /ns/) ? 1e-3 : ($5 ~ /ms/) ? 1e3 : ($5 ~ /us/) ? 1 : 1e6
            printf "%s %s %.3f\n", build, name, $3 * scale
        }' "$WORK/run.csv"
}

for ((i = 1; i <= RUNS; ++i)); do
    run old "$OLD" >>"$WORK/times" || exit 1
    run new "$NEW" >>"$WORK/times" || exit 1
done

sort -k2,2 -k1,1r -k3,3g "$WORK/times" | awk -v runs="$RUNS" '
    function flush() {
        if (key == "") return
        n = count
        median = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        med[key] = median; lo[key] = t[1]; hi[key] = t[n]
        if (!(bench in seen)) { order[++benches] = bench; seen[bench] = 1 }
    }
    {
        k = $2 " " $1
        if (k != key) { flush(); key = k; bench = $2; count = 0 }
        t[++count] = $3
    }
    END {
        flush()
        printf "medians of %d runs in microseconds, [lowest - highest run]\n", runs
        printf "%-22s %24s %24s %8s\n", "benchmark", "old", "new", "new/old"
        for (i = 1; i <= benches; ++i) {
            b = order[i]
            printf "%-22s %10.1f [%5.0f-%5.0f] %10.1f [%5.0f-%5.0f] %8.2f\n", b,
                med[b " old"], lo[b " old"], hi[b " old"], med[b " new"], lo[b " new"], hi[b " new"],
                med[b " new"] / med[b " old"]
        }
        if (("BM_PageFloor old") in med) {
            printf "\nas multiples of the same build'"'"'s BM_PageFloor median\n"
            for (i = 1; i <= benches; ++i) {
                b = order[i]
                printf "%-22s %8.2fx %8.2fx\n", b, med[b " old"] / med["BM_PageFloor old"], med[b " new"] / med["BM_PageFloor new"]
            }
        }
    }'
