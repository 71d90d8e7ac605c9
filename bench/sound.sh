#!/usr/bin/env bash
# What the window's sound costs: how soon a blow is heard after its key, and the
# game's CPU at rest with the music playing and with sound switched off again.
# The game plays into SDL's disk audio driver, and a small LD_PRELOAD shim
# (bench/real_window/sound_onsets.cpp, built here) notes when each sound leaves
# the game's mixer for the device; keys go through one xdotool reading its
# commands from a pipe, so no program start lies between a key's time and the
# key. A benchmark to read, not a test: it fails only when it cannot measure.
#
#   bash bench/sound.sh [--runs N] [GAME]
#
# Each run plays the fight of tests/golden/fight_and_pick_up.keys at full
# volume: six blows, each timed from its key to the first loud block the device
# takes (a buffer of 256 samples, 11.6 ms, that a real device then plays; the
# disk driver takes one each 11 ms). Figures are the median of the runs with the lowest and
# highest beside it. Targets: a blow heard within 30 ms of its key; at rest with
# sound on at most 2 % of a core, with sound off 0.0 %.

set -u -o pipefail
cd "$(dirname "$0")/.." || exit 2

RUNS=5
GAME=""
while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) RUNS=$2; shift 2 ;;
    *) GAME=$(realpath -- "$1"); shift ;;
    esac
done
[[ -n $GAME ]] || GAME=$(realpath -- build/gravemire)
[[ -x $GAME ]] || { echo "no game at $GAME: build it first" >&2; exit 2; }
for tool in Xvfb xdotool xdpyinfo c++; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run bash tools/setup-debian.sh" >&2; exit 2; }
done
readonly SEED=20261220
readonly IDLE_SECONDS=5
# Above the loudest the music reaches at full volume (0.22 of full scale), below any blow.
readonly THRESHOLD=7800

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-sound-bench.XXXXXX") || exit 1
# shellcheck source=tests/window/x_session.sh
source tests/window/x_session.sh
XDO_PID=""
cleanup() {
    [[ -n ${XDO_PID:-} ]] && kill "$XDO_PID" 2>/dev/null
    stop_game
    stop_x
    rm -rf -- "$WORK"
}
trap cleanup EXIT
x_session_fail() { echo "sound.sh: $*" >&2; exit 1; }

c++ -std=c++20 -O2 -Wall -Wextra -shared -fPIC -o "$WORK/sound_onsets.so" bench/real_window/sound_onsets.cpp -ldl ||
    x_session_fail "cannot build the shim"

now_ns() { date +%s%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
# Percent of one core the game used in the last IDLE_SECONDS.
idle_cpu() {
    local before after
    before=$(cpu_ticks)
    sleep "$IDLE_SECONDS"
    after=$(cpu_ticks)
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.1f\n", 100 * t / hz / s }'
}
key() { echo "key --window $WIN $*" >&"${XDO[1]}"; sleep 0.15; }

one_run() {
    local run=$1
    local onsets="$WORK/onsets$run" keys="$WORK/keys$run"
    (cd "$WORK" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/device$run.raw" LD_PRELOAD="$WORK/sound_onsets.so" \
        XDG_CONFIG_HOME="$WORK/config" GRAVEMIRE_SOUND_ONSETS="$onsets" GRAVEMIRE_SOUND_THRESHOLD="$THRESHOLD" exec "$GAME" --seed "$SEED" \
        >/dev/null 2>&1) &
    GAME_PID=$!
    WIN=$(timeout 20 xdotool search --sync --all --pid "$GAME_PID" --name '^Gravemire 1\.0$' | head -n1)
    [[ -n $WIN ]] || x_session_fail "no game window"
    xdotool windowfocus --sync "$WIN"
    coproc XDO { exec xdotool - 2>"$WORK/xdotool$run.log"; }
    [[ -n ${XDO_PID:-} ]] || x_session_fail "xdotool did not start"
    key space; key n; key r; key r; key Return
    echo "type --window $WIN --delay 20 'Ostrevane Seeker'" >&"${XDO[1]}"
    sleep 1
    for k in Return Down Down Right Right Next Home Left Up End Right Right Right Down Down; do key "$k"; done
    for ((i = 0; i < 64; ++i)); do echo "key --window $WIN plus" >&"${XDO[1]}"; done
    sleep 0.5
    key shift+s
    sleep 1
    : >"$keys"
    for ((i = 0; i < 6; ++i)); do
        now_ns >>"$keys"
        echo "key --window $WIN Home" >&"${XDO[1]}"
        sleep 0.5
    done
    idle_on=$(idle_cpu)
    key shift+s
    sleep 0.5
    idle_off=$(idle_cpu)
    echo "key --window $WIN shift+q" >&"${XDO[1]}"
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    # xdotool ends by itself when the window it was sending to has gone.
    if [[ -n ${XDO[1]:-} ]]; then exec {XDO[1]}>&-; fi
    [[ -n ${XDO_PID:-} ]] && wait "$XDO_PID" 2>/dev/null
    XDO_PID=""
    # Each key's latency: to the first onset after it and before the next key.
    awk 'NR == FNR { key[++n] = $1; next } { onset[++m] = $1 }
         END { for (k = 1; k <= n; ++k) for (o = 1; o <= m; ++o)
                 if (onset[o] >= key[k] && (k == n || onset[o] < key[k + 1])) { printf "%.1f\n", (onset[o] - key[k]) / 1e6; break } }' \
        "$keys" "$onsets" >"$WORK/latency$run"
    echo "$idle_on $idle_off $(sort -n "$WORK/latency$run" | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "none", NR ? v[NR] : "none" }')"
}

start_x 1024x768
echo "run: idle CPU with sound on, with sound off (% of a core); key to blow heard median, worst (ms)"
results=()
for ((run = 1; run <= RUNS; ++run)); do
    result=$(one_run "$run")
    echo "  $run: $result"
    results+=("$result")
done
printf '%s\n' "${results[@]}" | awk '
    { on[NR] = $1; off[NR] = $2; lat[NR] = $3; worst[NR] = $4 }
    function sortv(a, n,   i, j, t) { for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
    function figure(a, n) { sortv(a, n); return sprintf("%s (%s .. %s)", a[int((n + 1) / 2)], a[1], a[n]) }
    END {
        n = NR
        printf "idle CPU, sound on (music playing): %s %% of a core\n", figure(on, n)
        printf "idle CPU, sound off again:          %s %% of a core\n", figure(off, n)
        printf "blow heard after its key, median:   %s ms\n", figure(lat, n)
        printf "blow heard after its key, worst:    %s ms\n", figure(worst, n)
    }'
