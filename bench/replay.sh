#!/usr/bin/env bash
# How fast a headless replay runs: gravemire-run --replay of a long game, the
# bot game of bench/recording_bench.cpp (cheat mode, 20,000 keys of steps,
# searches and heals on seed 2026), recorded once by the first runner. Given
# several runners, their runs take turns, so all see the same load; each is
# reported as the median keys a second of the runs, by the clock and by the
# CPU time the program used, with the slowest and fastest run beside it. A
# benchmark to read, not a test.
#
#   bash bench/replay.sh [--runs N] [RUNNER...]
#
# RUNNER defaults to build/gravemire-run; --runs to 7. Target: at least 20,000
# keys a second.

set -u -o pipefail
cd "$(dirname "$0")/.." || exit 2

RUNS=7
RUNNERS=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) RUNS=$2; shift 2 ;;
    *) RUNNERS+=("$(realpath -- "$1")"); shift ;;
    esac
done
[[ ${#RUNNERS[@]} -gt 0 ]] || RUNNERS=("$(realpath -- build/gravemire-run)")
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a whole number" >&2; exit 2; }
for RUNNER in "${RUNNERS[@]}"; do
    [[ -x $RUNNER ]] || { echo "no runner at $RUNNER: build it first" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-replay-bench.XXXXXX") || exit 1
trap 'rm -rf -- "$WORK"' EXIT
cd "$WORK" || exit 1

# The bot's keys, as longGame in bench/recording_bench.cpp draws them.
readonly KEYS=20000
{
    echo "# seed 2026"
    printf 'Space n Enter "Bench" Enter v "zorbleplunk" Enter "q" Enter 6*300\n'
    steps=(Up Right Down Left Home PgDn End PgUp)
    state=12345
    count=$((3 + 6 + 1 + 12 + 2 + 300))
    line=""
    while [[ $count -lt $((KEYS - 1)) ]]; do
        state=$(((state * 1103515245 + 12345) & 0xFFFFFFFF))
        r=$(((state >> 16) % 100))
        if [[ $r -lt 10 ]]; then
            line+=" 4"
        elif [[ $r -lt 14 ]]; then
            line+=" s"
        elif [[ $r -lt 15 ]]; then
            line+=" 3"
        else
            line+=" ${steps[$((r % 8))]}"
        fi
        count=$((count + 1))
    done
    echo "$line Q"
} >long.keys
"${RUNNERS[0]}" --seed 2026 --keys long.keys --record long.grvrec --screen /dev/null 2>/dev/null ||
    { echo "bench/replay.sh: cannot record the game" >&2; exit 1; }

# Each run's wall time and CPU time (user and system), in milliseconds.
TIMEFORMAT='%3R %3U %3S'
for ((run = 1; run <= RUNS; ++run)); do
    for i in "${!RUNNERS[@]}"; do
        spent=$({ time "${RUNNERS[$i]}" --replay long.grvrec --screen /dev/null 2>/dev/null >/dev/null; } 2>&1) ||
            { echo "bench/replay.sh: the replay failed" >&2; exit 1; }
        read -r wall user system <<<"$spent"
        awk -v i="$i" -v w="$wall" -v u="$user" -v s="$system" 'BEGIN {printf "%s %.0f %.0f\n", i, w * 1000, (u + s) * 1000}'
    done
done >times

for i in "${!RUNNERS[@]}"; do
    awk -v g="$i" -v keys="$KEYS" -v runs="$RUNS" -v runner="${RUNNERS[$i]}" '
        function sorted(t, n,    a, b, x) {
            for (a = 2; a <= n; ++a) for (b = a; b > 1 && t[b - 1] > t[b]; --b) { x = t[b]; t[b] = t[b - 1]; t[b - 1] = x }
        }
        function median(t, n) { return (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2 }
        $1 == g { ++n; w[n] = $2; c[n] = $3 }
        END {
            sorted(w, n); sorted(c, n)
            printf "%s, medians of %d runs:\n", runner, runs
            printf "  by the clock  %.0f keys a second [%.0f-%.0f], %.0f ms a replay\n",
                keys / median(w, n) * 1000, keys / w[n] * 1000, keys / w[1] * 1000, median(w, n)
            printf "  by CPU time   %.0f keys a second [%.0f-%.0f], %.0f ms a replay\n",
                keys / median(c, n) * 1000, keys / c[n] * 1000, keys / c[1] * 1000, median(c, n)
        }' times
done
