#!/usr/bin/env bash
# What the game costs in a real window: it starts the game under its own Xvfb
# and, at window scale 1 and 2, measures two walks of a few hundred steps sent
# with xdotool: a quiet walk on level 1, and a fight on level 20 where the
# monsters close in on a hero who cannot die (the cheat keys take the hero down,
# a saved game gets ten million hit points and is loaded back). It prints the
# game's CPU per move (from its own CPU time), presents and window pixels per
# move, idle CPU at the title, the menu and in a game, time from start to the
# mapped window and peak RSS. A benchmark to read, not a test: it fails only
# when it cannot measure.
#
#   bash bench/real_window.sh [--runs N] [--moves N] [GAME...]
#
# GAME defaults to build/gravemire. With several games the runs take turns
# (run 1 of each game, then run 2 of each, ...), so all see the same load, and
# each figure is the median of the runs with the lowest and highest run beside
# it; --runs defaults to 5, --moves to 300.
#
# Targets: CPU per move at most 0.4 ms at scale 1 and 2 on the walk and at most
# 0.6 ms in the fight, idle 0.0 %, peak RSS at most 25 MB. Presents are counted
# by a small LD_PRELOAD shim around SDL's present calls
# (bench/real_window/present_counter.cpp), built here.

set -u -o pipefail
cd "$(dirname "$0")/.."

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
readonly IDLE_SECONDS=5
# The fight: the depth the cheat keys take the hero to, and the hero's hit
# points there (far more than the monsters take in a walk, within what a save may hold).
readonly FIGHT_LEVEL=20
readonly FIGHT_HIT_POINTS=10000000
# The time the game's clocks read at its start, so every run seeds the same level
# (one whose hero lives through the walk).
readonly GAME_CLOCK=${GAME_CLOCK:-2}
for GAME in "${GAMES[@]}"; do
    [[ -x $GAME ]] || { echo "no game at $GAME: build it first (cmake --build build)" >&2; exit 2; }
done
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

# Sends MOVES keys, alternating the pair of a walk, and records what they cost
# under NAME: the game's CPU, presents and window pixels per move, the X server's CPU.
timed_walk() {
    local name=$1 dir=$2 back=$3 keys=() i
    for ((i = 0; i < MOVES; i += 2)); do keys+=("$dir" "$back"); done
    keys=("${keys[@]:0:$MOVES}")
    local cpu0 cpu1 p0 p1 px0 px1 x0 x1
    cpu0=$(cpu_ns); p0=$(presents); px0=$(pixels); x0=$(cpu_ns "$XVFB_PID")
    send "${keys[@]}"
    settle
    cpu1=$(cpu_ns); p1=$(presents); px1=$(pixels); x1=$(cpu_ns "$XVFB_PID")
    [[ $(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null) =~ ^[RSD]$ ]] || { wait "$GAME_PID"; die "the game ended during the $name (status $?)"; }
    record "$name cpu" "$(awk -v c=$((cpu1 - cpu0)) -v n="$MOVES" 'BEGIN {printf "%.3f", c / n / 1e6}')"
    record "$name presents" "$(awk -v p=$((p1 - p0)) -v n="$MOVES" 'BEGIN {printf "%.2f", p / n}')"
    record "$name pixels" "$(awk -v p=$((px1 - px0)) -v n="$MOVES" 'BEGIN {printf "%.0f", p / n}')"
    record "$name xcpu" "$(awk -v c=$((x1 - x0)) -v n="$MOVES" 'BEGIN {printf "%.3f", c / n / 1e6}')"
    WALKED="$dir/$back"
}

# One figure of this run: game, scale, what, value.
record() { echo "$GAME_INDEX $SCALE $1 $2" >>"$WORK/figures"; }

# The hero's hit points in the saved game.
saved_hit_points() { od -An -t d4 -j 56 -N 4 "$WORK/game/grvply.dat" | tr -d ' '; }

# Little-endian bytes of a 32-bit number, as printf escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

measure() {
    local game=$1 scale=$2 screen=$3
    GAME=${GAMES[$game]}
    GAME_INDEX=$game
    SCALE=$scale
    start_x "$screen"
    mkdir -p "$WORK/game"
    rm -f -- "$WORK/game"/*.dat "$WORK/counts"
    : >"$WORK/counts"
    local started mapped
    started=$(now_ns)
    (cd "$WORK/game" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$WORK/config" \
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
    record window "$(window_geometry)"
    record mapped $(((mapped - started) / 1000000))

    record "idle title" "$(idle_percent)"
    send space
    record "idle menu" "$(idle_percent)"
    send n Return
    sleep 0.5
    xdotool type --window "$WIN" --delay 30 Hero 2>/dev/null
    send Return
    record "idle game" "$(idle_percent)"

    local dir back
    read -r dir back <<<"$(choose_walk)"
    timed_walk walk "$dir" "$back"
    record "walk keys" "$WALKED"

    # The fight: cheat mode through the improvement prompt's code word, down to
    # the fight's level, then the saved hero made unkillable and loaded back.
    send v
    sleep 0.3
    xdotool type --window "$WIN" --delay 30 zorbleplunk 2>/dev/null
    send Return Q Return
    local i
    for ((i = 1; i < FIGHT_LEVEL; ++i)); do send 1; done
    send W
    settle
    [[ -s $WORK/game/grvply.dat ]] || die "the game saved nothing"
    # shellcheck disable=SC2059
    printf "$(le32 "$FIGHT_HIT_POINTS")$(le32 "$FIGHT_HIT_POINTS")" |
        dd of="$WORK/game/grvply.dat" bs=1 seek=52 conv=notrunc status=none || die "cannot alter the saved hero"
    send R
    settle
    [[ $(saved_hit_points) == "$FIGHT_HIT_POINTS" ]] || die "the altered hero did not save"
    read -r dir back <<<"$(choose_walk)"
    timed_walk fight "$dir" "$back"
    record "fight keys" "$WALKED"
    send W
    settle
    local left
    left=$(saved_hit_points)
    [[ $left -lt $FIGHT_HIT_POINTS ]] || die "no monster struck the hero in the fight"
    record "fight damage" $((FIGHT_HIT_POINTS - left))

    record rss "$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$GAME_PID/status")"
    # The window closes while F12 is still being released: no error to report,
    # but the server outlives the game (-noreset), so the key is let go.
    xdotool key --window "$WIN" F12 2>/dev/null || xdotool keyup F12 2>/dev/null || true
    sleep 0.3
    stop_game
}

for ((run = 1; run <= RUNS; ++run)); do
    for game in "${!GAMES[@]}"; do
        echo "run $run of $RUNS: ${GAMES[$game]}" >&2
        measure "$game" 1 1024x768
        measure "$game" 2 1920x1200
    done
done

# Medians with the lowest and highest run, or the one value where all runs agree.
summary() {
    local game=$1 scale=$2
    awk -v g="$game" -v s="$scale" '
        $1 == g && $2 == s {
            what = $3; for (i = 4; i < NF; ++i) what = what " " $i
            v[what] = v[what] " " $NF
        }
        function figure(what,    n, a, i, j, t, m) {
            n = split(v[what], a, " ")
            if (n == 0) return "-"
            if (a[1] !~ /^[0-9.]+$/) return a[1]
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            m = (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
            return (a[1] == a[n]) ? sprintf("%s", m) : sprintf("%s [%s-%s]", m, a[1], a[n])
        }
        END {
            printf "  window                %s, walking %s, fighting %s\n", figure("window"), figure("walk keys"), figure("fight keys")
            printf "  CPU per move, walk    %s ms   (target at most 0.4)\n", figure("walk cpu")
            printf "  CPU per move, fight   %s ms   (target at most 0.6)\n", figure("fight cpu")
            printf "  presents per move     %s walk, %s fight\n", figure("walk presents"), figure("fight presents")
            printf "  window pixels / move  %s walk, %s fight\n", figure("walk pixels"), figure("fight pixels")
            printf "  X server CPU / move   %s ms walk, %s ms fight (with the key events sent to it)\n", figure("walk xcpu"), figure("fight xcpu")
            printf "  damage taken, fight   %s hit points\n", figure("fight damage")
            printf "  idle at the title     %s %%   (target 0.0)\n", figure("idle title")
            printf "  idle at the menu      %s %%   (target 0.0)\n", figure("idle menu")
            printf "  idle in a game        %s %%   (target 0.0)\n", figure("idle game")
            printf "  start to mapped window %s ms\n", figure("mapped")
            printf "  peak RSS              %s MB   (target at most 25)\n", figure("rss")
        }' "$WORK/figures"
}

echo "medians of $RUNS runs of $MOVES moves each, [lowest-highest run]"
for game in "${!GAMES[@]}"; do
    for scale in 1 2; do
        echo "${GAMES[$game]}, scale $scale:"
        summary "$game" "$scale"
    done
done
