#!/usr/bin/env bash
# What the game costs in a terminal: it starts the game with --terminal in a
# private tmux server (80x60) and measures the real-window benchmark's walk
# (bench/real_window.sh: the same level, by the same fixed clock, and the first
# pair of opposite steps that both move the hero) sent as tmux keys. It prints
# the bytes written to the terminal per move (everything the game writes,
# colours and cursor moves included, as tmux's pipe-pane sees it), the game's
# CPU per key, idle CPU at the title, the menu and in a game, and the time from
# the start of the program to its first screen written. A benchmark to read,
# not a test: it fails only when it cannot measure.
#
#   bash bench/terminal.sh [--runs N] [--moves N] [GAME...]
#
# GAME defaults to build/gravemire. With several games the runs take turns, so
# all see the same load; each figure is the median of the runs (--runs, 5)
# with the lowest and highest beside it; --moves defaults to 300.
#
# Targets: at most 300 bytes per move, at most 0.3 ms CPU per key, idle 0.0 %,
# the first screen within 100 ms.

set -u -o pipefail
cd "$(dirname "$0")/.." || exit 2

RUNS=5
MOVES=300
GAMES=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --moves) MOVES=$2; shift 2 ;;
    *) GAMES+=("$(realpath -- "$1")"); shift ;;
    esac
done
[[ ${#GAMES[@]} -gt 0 ]] || GAMES=("$(realpath -- build/gravemire)")
[[ $RUNS =~ ^[1-9][0-9]*$ && $MOVES =~ ^[1-9][0-9]*$ ]] || { echo "--runs and --moves take a whole number" >&2; exit 2; }
for GAME in "${GAMES[@]}"; do
    [[ -x $GAME ]] || { echo "no game at $GAME: build it first" >&2; exit 2; }
done
for tool in tmux c++ pkg-config; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run bash tools/setup-debian.sh" >&2; exit 2; }
done
readonly IDLE_SECONDS=5
readonly GAME_CLOCK=2  # as bench/real_window.sh: the level its walk walks

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-terminal-bench.XXXXXX") || exit 1
SOCKET="gravemire-bench-$$-$RANDOM"
tm() { LC_ALL=C.UTF-8 tmux -u -L "$SOCKET" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf -- "$WORK"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

die() {
    echo "bench/terminal.sh: $*" >&2
    exit 1
}

# The fixed clock (and process id) of the real-window benchmark, from its shim.
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -shared -fPIC $(pkg-config --cflags sdl2) -o "$WORK/clock.so" \
    bench/real_window/present_counter.cpp -ldl || die "cannot build the clock shim"

GAME_PID=""
cpu_ns() { awk '{t += $1} END {printf "%d", t}' /proc/"$GAME_PID"/task/*/schedstat 2>/dev/null; }
written() { stat -c %s "$WORK/out" 2>/dev/null || echo 0; }
now_ns() { date +%s%N; }
record() { echo "$GAME_INDEX $1 $2" >>"$WORK/figures"; }

# Waits until the game has written nothing for a fifth of a second.
settle() {
    local last now quiet=0
    last=$(written)
    while [[ $quiet -lt 4 ]]; do
        sleep 0.05
        now=$(written)
        if [[ $now == "$last" ]]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
    done
}

idle_percent() {
    sleep 1
    local before after
    before=$(cpu_ns)
    sleep "$IDLE_SECONDS"
    after=$(cpu_ns)
    awk -v d=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN {printf "%.1f", d / (s * 1e9) * 100}'
}

send() { tm send-keys -t bench "$@"; }

choose_walk() {
    local pair dir back before moved
    for pair in "Right Left" "Down Up" "Left Right" "Up Down" "Home End" "PPage NPage"; do
        read -r dir back <<<"$pair"
        moved=0
        for key in "$dir" "$back"; do
            before=$(written)
            send "$key"
            settle
            [[ $(written) != "$before" ]] && moved=$((moved + 1))
        done
        if [[ $moved -eq 2 ]]; then
            echo "$dir $back"
            return
        fi
    done
    echo "Right Left"
}

measure() {
    rm -rf -- "$WORK/game" "$WORK/out"
    mkdir -p "$WORK/game"
    : >"$WORK/out"
    # The start is noted after a pause that lets the pipe to the output file be set up first.
    tm new-session -d -s bench -x 80 -y 60 -c "$WORK/game" \
        "sleep 0.3; date +%s%N >start; exec env XDG_CONFIG_HOME='$WORK/config' COLORTERM=truecolor LD_PRELOAD='$WORK/clock.so' GRAVEMIRE_BENCH_CLOCK=$GAME_CLOCK '$GAME' --terminal 2>stderr.log" ||
        die "tmux cannot start"
    tm pipe-pane -O -t bench "cat >>'$WORK/out'" || die "tmux cannot pipe the pane"
    local tries=0
    until [[ -s $WORK/game/start ]]; do
        tries=$((tries + 1))
        [[ $tries -le 200 ]] || die "the game did not start"
        sleep 0.01
    done
    GAME_PID=$(tm display -p -t bench '#{pane_pid}')
    settle
    local started first
    started=$(cat "$WORK/game/start")
    first=$(stat -c %.9Y "$WORK/out" | tr -d .)
    record first $(((first - started) / 1000000))

    record "idle-title" "$(idle_percent)"
    send Space
    record "idle-menu" "$(idle_percent)"
    send n Enter
    settle
    send -l Hero
    send Enter
    settle
    record "idle-game" "$(idle_percent)"

    local dir back keys=() i
    read -r dir back <<<"$(choose_walk)"
    for ((i = 0; i < MOVES; i += 2)); do keys+=("$dir" "$back"); done
    keys=("${keys[@]:0:$MOVES}")
    local cpu0 cpu1 bytes0 bytes1
    cpu0=$(cpu_ns)
    bytes0=$(written)
    send "${keys[@]}"
    settle
    cpu1=$(cpu_ns)
    bytes1=$(written)
    [[ -d /proc/$GAME_PID ]] || die "the game ended during the walk"
    record walk "$dir/$back"
    record bytes "$(awk -v b=$((bytes1 - bytes0)) -v n="$MOVES" 'BEGIN {printf "%.0f", b / n}')"
    record cpu "$(awk -v c=$((cpu1 - cpu0)) -v n="$MOVES" 'BEGIN {printf "%.3f", c / n / 1e6}')"
    send F12
    sleep 0.3
    tm kill-session -t bench 2>/dev/null
}

for ((run = 1; run <= RUNS; ++run)); do
    for GAME_INDEX in "${!GAMES[@]}"; do
        GAME=${GAMES[$GAME_INDEX]}
        echo "run $run of $RUNS: $GAME" >&2
        measure
    done
done

for GAME_INDEX in "${!GAMES[@]}"; do
awk -v g="$GAME_INDEX" '
    $1 == g { v[$2] = v[$2] " " $3 }
    function figure(what,    n, a, i, j, t, m) {
        n = split(v[what], a, " ")
        if (n == 0) return "-"
        if (a[1] !~ /^[0-9.]+$/) return a[1]
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        m = (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        return (a[1] == a[n]) ? sprintf("%s", m) : sprintf("%s [%s-%s]", m, a[1], a[n])
    }
    END {
        printf "  walking               %s\n", figure("walk")
        printf "  bytes per move        %s   (target at most 300)\n", figure("bytes")
        printf "  CPU per key           %s ms   (target at most 0.3)\n", figure("cpu")
        printf "  idle at the title     %s %%   (target 0.0)\n", figure("idle-title")
        printf "  idle at the menu      %s %%   (target 0.0)\n", figure("idle-menu")
        printf "  idle in a game        %s %%   (target 0.0)\n", figure("idle-game")
        printf "  start to first screen %s ms   (target at most 100)\n", figure("first")
    }' "$WORK/figures" | { echo "medians of $RUNS runs of $MOVES moves each, [lowest-highest run]: ${GAMES[$GAME_INDEX]}"; cat; }
done
