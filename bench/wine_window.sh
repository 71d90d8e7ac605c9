#!/usr/bin/env bash
# What the Windows game costs under Wine in a private Xvfb, at window scale 1
# and 2: the game's CPU per move over a walk of a few hundred steps sent with
# xdotool (the walk of bench/real_window.sh: one direction and back), Wine's
# server's CPU beside it, idle CPU on every screen a player rests on (title,
# menu, game, inventory, full map, character sheet, help), time to the mapped
# window, peak RSS, and the sizes of the executable and the zip. Beside the
# game's peak RSS, that of a bare window of the same size under the same Wine
# (bench/wine_window/bare_window.cpp), which is Wine's own cost of any window,
# and the difference, which is the game's. A benchmark to read, not a test: it
# fails only when it cannot measure.
#
#   bash bench/wine_window.sh [--runs N] [--moves N] [BUILD]
#
# BUILD is the output folder of tools/windows.sh (default build-windows); each
# figure is the median of the runs with the lowest and highest run beside it.
#
# Targets: idle 0.0 %, peak RSS at most 25 MB, the executable at most 1.5 MB
# stripped, the zip at most 600 KB.

set -u -o pipefail
cd "$(dirname "$0")/.."

RUNS=5
MOVES=300
BUILD=build-windows
while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --moves) MOVES=$2; shift 2 ;;
    *) BUILD=$1; shift ;;
    esac
done
[[ $RUNS =~ ^[1-9][0-9]*$ && $MOVES =~ ^[1-9][0-9]*$ ]] || { echo "--runs and --moves take a whole number" >&2; exit 2; }
EXE=$(realpath -- "$BUILD/cross/gravemire.exe" 2>/dev/null)
ZIP=$BUILD/gravemire-1.0-windows-x64.zip
[[ -f $EXE && -f $ZIP ]] || { echo "no Windows build in $BUILD: bash tools/windows.sh first" >&2; exit 2; }
for tool in wine wineboot wineserver Xvfb xdotool xwininfo xdpyinfo import compare x86_64-w64-mingw32-g++-win32; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run bash tools/setup-debian.sh" >&2; exit 2; }
done
readonly IDLE_SECONDS=3
readonly SEED=1  # a level whose hero walks east and back from the start, and lives through the walk

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-wine-bench.XXXXXX") || exit 1
# shellcheck source=tests/window/x_session.sh
source tests/window/x_session.sh
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'stop_game; wineserver -k 2>/dev/null; stop_x; rm -rf -- "$WORK"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

die() {
    echo "bench/wine_window.sh: $*" >&2
    exit 1
}
x_session_fail() { die "$@"; }

now_ns() { date +%s%N; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d", t}'; }
# The Wine server of this benchmark's prefix, not of another.
server_pid() {
    local pid
    for pid in $(pgrep -u "$(id -u)" wineserver); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "$pid"; return; }
    done
}

idle_percent() {
    sleep 1
    local before after
    before=$(cpu_ns "$GAME_PID")
    sleep "$IDLE_SECONDS"
    after=$(cpu_ns "$GAME_PID")
    awk -v d=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN {printf "%.1f", d / (s * 1e9) * 100}'
}

send() { xdotool key --delay 30 "$@" 2>/dev/null || die "xdotool could not send $*"; }

# Waits until the game has used no CPU for half a second.
settle() {
    local last now quiet=0
    last=$(cpu_ns "$GAME_PID")
    while [[ $quiet -lt 5 ]]; do
        sleep 0.1
        now=$(cpu_ns "$GAME_PID")
        if [[ $((now - last)) -lt 1000000 ]]; then quiet=$((quiet + 1)); else quiet=0; fi
        last=$now
    done
}

record() { echo "$SCALE $1 $2" >>"$WORK/figures"; }
peak_rss_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# Waits up to 30 s for the window of GAME_PID (what: for the messages) and sets WIN.
wait_for_window() {
    local tries=0
    until WIN=$(xdotool search --onlyvisible --pid "$GAME_PID" --name '^Gravemire 1\.0$' 2>/dev/null | head -n1) && [[ -n $WIN ]]; do
        kill -0 "$GAME_PID" 2>/dev/null || die "$1 ended before showing its window"
        tries=$((tries + 1))
        [[ $tries -le 6000 ]] || die "no window of $1 within 30 s"
        sleep 0.005
    done
}

# The peak RSS of a bare window of the game's size at this scale, in kB, once it has settled.
bare_window_kb() {
    local kb
    (exec wine "$WORK/bare_window.exe" "$SCALE" >/dev/null 2>&1 </dev/null) &
    GAME_PID=$!
    wait_for_window "the bare window"
    sleep 2
    kb=$(peak_rss_kb "$GAME_PID")
    stop_game
    echo "$kb"
}

measure() {
    SCALE=$1
    stop_game
    wineserver -k 2>/dev/null
    start_x "$2"
    rm -rf -- "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Gravemire"
    local started mapped tries=0
    started=$(now_ns)
    (exec wine "$EXE" --seed "$SEED" >/dev/null 2>&1 </dev/null) &
    GAME_PID=$!
    wait_for_window "the game"
    mapped=$(now_ns)
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    # Wine maps the window at 1x1 and gives it its size a moment later.
    for ((tries = 0; tries < 100; ++tries)); do [[ $(window_geometry) == 1x1 ]] || break; sleep 0.05; done
    record window "$(window_geometry)"
    record mapped $(((mapped - started) / 1000000))
    record "idle title" "$(idle_percent)"
    send space
    record "idle menu" "$(idle_percent)"
    send n Return
    sleep 0.3
    xdotool type --delay 30 Hero 2>/dev/null
    send Return
    record "idle game" "$(idle_percent)"

    local keys=() i server cpu0 cpu1 s0 s1
    for ((i = 0; i < MOVES; i += 2)); do keys+=(Right Left); done
    settle
    server=$(server_pid)
    cpu0=$(cpu_ns "$GAME_PID"); s0=$(cpu_ns "$server")
    send "${keys[@]:0:$MOVES}"
    settle
    cpu1=$(cpu_ns "$GAME_PID"); s1=$(cpu_ns "$server")
    kill -0 "$GAME_PID" 2>/dev/null || die "the game ended during the walk"
    record "walk cpu" "$(awk -v c=$((cpu1 - cpu0)) -v n="$MOVES" 'BEGIN {printf "%.3f", c / n / 1e6}')"
    record "walk server" "$(awk -v c=$((s1 - s0)) -v n="$MOVES" 'BEGIN {printf "%.3f", c / n / 1e6}')"

    send i
    record "idle inventory" "$(idle_percent)"
    send Escape x
    record "idle map" "$(idle_percent)"
    send space p
    record "idle sheet" "$(idle_percent)"
    send space question
    record "idle help" "$(idle_percent)"
    local game_kb bare_kb
    game_kb=$(peak_rss_kb "$GAME_PID")
    stop_game
    bare_kb=$(bare_window_kb)
    [[ $bare_kb =~ ^[0-9]+$ ]] || die "no peak RSS of the bare window"
    record rss "$(awk -v k="$game_kb" 'BEGIN {printf "%.1f", k / 1024}')"
    record "bare rss" "$(awk -v k="$bare_kb" 'BEGIN {printf "%.1f", k / 1024}')"
    record "own rss" "$(awk -v k=$((game_kb - bare_kb)) 'BEGIN {printf "%.1f", k / 1024}')"
}

x86_64-w64-mingw32-g++-win32 -std=c++20 -Os -s -static -mwindows bench/wine_window/bare_window.cpp \
    -o "$WORK/bare_window.exe" || die "cannot build the bare window"
wineboot -i >/dev/null 2>&1 && wineserver -w || die "wineboot could not make a Wine prefix"
for ((run = 1; run <= RUNS; ++run)); do
    echo "run $run of $RUNS" >&2
    measure 1 1024x768
    measure 2 1400x1100
done

summary() {
    awk -v s="$1" '
        $1 == s { what = $2; for (i = 3; i < NF; ++i) what = what " " $i; v[what] = v[what] " " $NF }
        function figure(what,    n, a, i, j, t, m) {
            n = split(v[what], a, " ")
            if (n == 0) return "-"
            if (a[1] !~ /^[0-9.]+$/) return a[1]
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            m = (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
            return (a[1] == a[n]) ? sprintf("%s", m) : sprintf("%s [%s-%s]", m, a[1], a[n])
        }
        END {
            printf "  window                 %s\n", figure("window")
            printf "  CPU per move, walk     %s ms (the game), %s ms (wineserver)\n", figure("walk cpu"), figure("walk server")
            printf "  idle: title %s %%, menu %s %%, game %s %%, inventory %s %%, map %s %%, sheet %s %%, help %s %%   (target 0.0)\n",
                figure("idle title"), figure("idle menu"), figure("idle game"), figure("idle inventory"),
                figure("idle map"), figure("idle sheet"), figure("idle help")
            printf "  start to mapped window %s ms\n", figure("mapped")
            printf "  peak RSS               %s MB   (target at most 25)\n", figure("rss")
            printf "    a bare window        %s MB   (Wine alone, a window of the same size)\n", figure("bare rss")
            printf "    the game above it    %s MB\n", figure("own rss")
        }' "$WORK/figures"
}

echo "medians of $RUNS runs of $MOVES moves each, [lowest-highest run]"
for scale in 1 2; do
    echo "$EXE, scale $scale:"
    summary "$scale"
done
stripped=$(x86_64-w64-mingw32-strip -o "$WORK/stripped.exe" "$EXE" 2>/dev/null && stat -c %s "$WORK/stripped.exe" || echo "?")
echo "gravemire.exe          $(stat -c %s "$EXE") bytes, $stripped stripped   (target at most 1.5 MB)"
echo "$(basename -- "$ZIP") $(stat -c %s "$ZIP") bytes   (target at most 600 KB)"
