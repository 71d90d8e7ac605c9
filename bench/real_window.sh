#!/usr/bin/env bash
# What the game costs in a real window: it starts the game under its own Xvfb,
# walks a few hundred steps with xdotool and prints, at window scale 1 and 2,
# the game's CPU per move (from its own CPU time), presents per move, idle CPU
# at the title, the menu and in a game, time from start to the mapped window
# and peak RSS. A benchmark to read, not a test: it fails only when it cannot
# measure.
#
#   bash bench/real_window.sh [path/to/gravemire] [moves]
#
# Targets: CPU per move at most 1 ms at scale 1 and 2 ms at scale 2, idle 0.0 %,
# peak RSS at most 40 MB. Presents are counted by a small LD_PRELOAD shim around
# SDL's present calls (bench/real_window/present_counter.cpp), built here.

set -u -o pipefail
cd "$(dirname "$0")/.."

GAME=$(realpath -- "${1:-build/gravemire}") || exit 2
MOVES=${2:-300}
readonly IDLE_SECONDS=5
# The time the game's clocks read at its start, so every run seeds the same level
# (one whose hero lives through the walk).
readonly GAME_CLOCK=${GAME_CLOCK:-2}
[[ -x $GAME ]] || { echo "no game at $GAME: build it first (cmake --build build)" >&2; exit 2; }
for tool in Xvfb xdotool xwininfo xdpyinfo c++ pkg-config; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run bash tools/setup-debian.sh" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-bench.XXXXXX") || exit 1
# shellcheck source=tests/window/x_session.sh
source tests/window/x_session.sh
trap 'stop_game; stop_x; rm -rf -- "$WORK"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

die() {
    echo "bench/real_window.sh: $*" >&2
    [[ -s $WORK/game/stderr.log ]] && sed 's/^/    game: /' "$WORK/game/stderr.log" >&2
    exit 1
}
x_session_fail() { die "$@"; }

# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra -shared -fPIC $(pkg-config --cflags sdl2) \
    -o "$WORK/present_counter.so" bench/real_window/present_counter.cpp -ldl ||
    die "cannot build the present counter"

now_ns() { date +%s%N; }

# A process's CPU time so far in nanoseconds, all its threads: the game's by default.
cpu_ns() {
    cat /proc/"${1:-$GAME_PID}"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d", t}'
}

presents() { od -An -t u8 -N 8 "$WORK/counts" | tr -d ' '; }
pixels() { od -An -t u8 -j 8 -N 8 "$WORK/counts" | tr -d ' '; }

# Percent of one core the game used over the idle time, with nothing pressed.
idle_percent() {
    sleep 1   # what the last key started has finished
    local before after
    before=$(cpu_ns)
    sleep "$IDLE_SECONDS"
    after=$(cpu_ns)
    awk -v d=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN {printf "%.1f", d / (s * 1e9) * 100}'
}

send() { xdotool key --window "$WIN" --delay 30 "$@" 2>"$WORK/xdotool.log" || die "xdotool could not send $* ($(head -c 300 "$WORK/xdotool.log"))"; }

# Waits until the game has handed nothing new to the window for half a second.
settle() {
    local last now quiet=0
    last=$(presents)
    while [[ $quiet -lt 5 ]]; do
        sleep 0.1
        now=$(presents)
        if [[ $now == "$last" ]]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
    done
}

# One direction and its opposite that both move the player: a step that moves
# redraws the view, so it shows as a present; a wall refuses with none.
choose_walk() {
    local pair dir back before moved
    for pair in "Right Left" "Down Up" "Left Right" "Up Down" "Home End" "PgUp PgDn"; do
        read -r dir back <<<"$pair"
        moved=0
        before=$(presents)
        send "$dir"
        settle
        [[ $(presents) != "$before" ]] && moved=$((moved + 1))
        before=$(presents)
        send "$back"
        settle
        [[ $(presents) != "$before" ]] && moved=$((moved + 1))
        if [[ $moved -eq 2 ]]; then
            echo "$dir $back"
            return
        fi
    done
    echo "Right Left"
}

measure() {
    local scale=$1 screen=$2
    start_x "$screen"
    mkdir -p "$WORK/game"
    rm -f -- "$WORK/game"/*.dat "$WORK/counts"
    : >"$WORK/counts"
    local started mapped
    started=$(now_ns)
    (cd "$WORK/game" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
        LD_PRELOAD="$WORK/present_counter.so" GRAVEMIRE_PRESENT_COUNTER="$WORK/counts" GRAVEMIRE_BENCH_CLOCK="$GAME_CLOCK" \
        "$GAME" >stdout.log 2>stderr.log) &
    GAME_PID=$!
    local tries=0
    # The titled window: SDL may replace its first window while it sets up drawing.
    until WIN=$(xdotool search --onlyvisible --pid "$GAME_PID" --name "^Gravemire 1\\.0$" 2>/dev/null | head -n1) && [[ -n $WIN ]]; do
        kill -0 "$GAME_PID" 2>/dev/null || die "the game ended before showing its window"
        tries=$((tries + 1))
        [[ $tries -le 4000 ]] || die "no window within 20 s"
        sleep 0.005
    done
    mapped=$(now_ns)
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    local size
    size=$(window_geometry)

    local idle_title idle_menu idle_game
    idle_title=$(idle_percent)
    send space
    idle_menu=$(idle_percent)
    send n Return
    sleep 0.5
    xdotool type --window "$WIN" --delay 30 Hero 2>/dev/null
    send Return
    idle_game=$(idle_percent)

    local walk dir back keys=() i
    walk=$(choose_walk)
    read -r dir back <<<"$walk"
    for ((i = 0; i < MOVES; i += 2)); do keys+=("$dir" "$back"); done
    keys=("${keys[@]:0:$MOVES}")

    local cpu0 cpu1 p0 p1 px0 px1 x0 x1
    cpu0=$(cpu_ns); p0=$(presents); px0=$(pixels); x0=$(cpu_ns "$XVFB_PID")
    send "${keys[@]}"
    settle
    cpu1=$(cpu_ns); p1=$(presents); px1=$(pixels); x1=$(cpu_ns "$XVFB_PID")
    [[ $(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null) =~ ^[RSD]$ ]] || { wait "$GAME_PID"; die "the game ended during the walk (status $?)"; }
    local rss
    rss=$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$GAME_PID/status")
    # The window closes while F12 is still being released: no error to report.
    xdotool key --window "$WIN" F12 2>/dev/null
    sleep 0.3
    stop_game

    printf 'scale %s: a %s window on a %s screen, walking %s/%s\n' "$scale" "$size" "$screen" "$dir" "$back"
    awk -v c=$((cpu1 - cpu0)) -v n="$MOVES" -v p=$((p1 - p0)) -v px=$((px1 - px0)) -v x=$((x1 - x0)) \
        -v w=$(((mapped - started) / 1000000)) -v it="$idle_title" -v im="$idle_menu" -v ig="$idle_game" \
        -v rss="$rss" -v target="$scale" 'BEGIN {
        printf "  CPU per move          %7.3f ms   (target at most %d ms)\n", c / n / 1e6, target
        printf "  presents per move     %7.2f\n", p / n
        printf "  window pixels / move  %7.0f\n", px / n
        printf "  X server CPU / move   %7.3f ms   (with the key events sent to it)\n", x / n / 1e6
        printf "  idle at the title     %7s %%    (target 0.0)\n", it
        printf "  idle at the menu      %7s %%    (target 0.0)\n", im
        printf "  idle in a game        %7s %%    (target 0.0)\n", ig
        printf "  start to mapped window %6d ms\n", w
        printf "  peak RSS              %7s MB   (target at most 40)\n", rss
    }'
}

measure 1 1024x768
measure 2 2560x1440
