#!/usr/bin/env bash
# The window's sound, heard through SDL's disk audio driver on a private X
# server: a fight played twice from one seed, at two volumes.
#
#   bash tests/window/sound_test.sh path/to/gravemire
#
# The driver writes what the device plays as raw 16-bit mono samples at the
# pace of real time, from the moment the device opens; the game opens it only
# when sound is switched on and closes it when sound is switched off.

set -u -o pipefail

readonly TITLE="Gravemire 1.0"
readonly SEED=20261220   # the fight of tests/golden/fight_and_pick_up.keys

if [[ $# -ne 1 ]]; then
    echo "usage: $0 path/to/gravemire" >&2
    exit 2
fi
GAME=$(realpath -- "$1") || exit 2
suppressions=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")/libdbus-leak.supp")
export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-sound.XXXXXX") || exit 1
# shellcheck source=SCRIPTDIR/x_session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x_session.sh"

log() { printf '[sound] %s\n' "$*"; }
cleanup() {
    stop_game
    stop_x
    rm -rf -- "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL window sound test: $*"
    [[ -s $WORK/stderr.log ]] && sed 's/^/    /' "$WORK/stderr.log"
    exit 1
}
x_session_fail() { fail "$@"; }
skip() {
    if [[ -n ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]]; then fail "$*"; fi
    echo "SKIP window sound test: $*"
    exit 77
}
for tool in Xvfb xdotool xdpyinfo od; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (bash tools/setup-debian.sh)"
done

send() {
    timeout 20 xdotool key --window "$WIN" --delay 60 "$@" 2>/dev/null || fail "xdotool could not send: $*"
}

bytes_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The samples of the file from its first one that is not silence: count, RMS and peak.
loudness() {
    od -An -v -t d2 -w2 "$1" 2>/dev/null | awk -v limit="${2:-0}" '
        { v = $1 + 0 }
        !started && v == 0 { next }
        { started = 1; if (limit && n >= limit) exit; n++; sum += v * v; a = v < 0 ? -v : v; if (a > peak) peak = a }
        END { printf "%d %.1f %d\n", n, n ? sqrt(sum / n) : 0, peak }'
}

# Quits with Q and waits for the game to end, in QUIT_STATUS. The window may
# close while Q is still being released; the server outlives the game
# (-noreset), so what xdotool left pressed is let go for the next one. On a
# loaded machine a Q has been seen not to end the game: it is sent once more,
# and a game still running after that fails the test instead of hanging it.
quit_game() {
    local tries i
    for tries in 1 2; do
        timeout 20 xdotool key --window "$WIN" shift+q 2>/dev/null || xdotool keyup shift+q 2>/dev/null
        for ((i = 0; i < 150; ++i)); do
            kill -0 "$GAME_PID" 2>/dev/null || break 2
            sleep 0.1
        done
        log "the game still runs 15 s after Q (try $tries)"
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        kill "$GAME_PID" 2>/dev/null
        fail "the game did not end after Q"
    fi
    QUIT_STATUS=0
    wait "$GAME_PID" 2>/dev/null || QUIT_STATUS=$?
    GAME_PID=""
}

# Plays the fight with sound switched on after `softer` presses of "-", and
# checks the device's file at each stage; leaves the samples in $WORK/$1.raw.
play_fight() {
    local name=$1 softer=$2 file="$WORK/$1.raw"
    log "--- the fight ($name), sound at $((128 - 2 * softer))"
    (cd "$WORK" && XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$file" exec "$GAME" --seed "$SEED" \
        >/dev/null 2>"$WORK/stderr.log") &
    GAME_PID=$!
    WIN=$(timeout 20 xdotool search --sync --all --pid "$GAME_PID" --name "^${TITLE//./\\.}\$" 2>/dev/null | head -n1)
    [[ -n $WIN ]] || fail "no game window"
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the game window"
    send space n r r Return
    timeout 20 xdotool type --window "$WIN" --delay 60 -- "Ostrevane Seeker" 2>/dev/null || fail "cannot type"
    send Return Down Down Right Right Next Home Left Up End Right Right Right Down Down
    sleep 0.5
    [[ $(loudness "$file" | cut -d' ' -f1) -eq 0 ]] || fail "sound before S"
    for ((i = 0; i < softer; ++i)); do send minus; done
    send shift+s
    send Home Home Home Home Home Home
    sleep 1.5
    send shift+s
    sleep 0.5
    local closed
    closed=$(bytes_of "$file")
    sleep 1
    [[ $(bytes_of "$file") -eq $closed ]] || fail "the device still plays after S switched sound off"
    quit_game
    local status=$QUIT_STATUS
    [[ $status -eq 0 ]] || fail "the game ended with status $status"
    # SDL itself warns that the disk driver is in use; the game adds nothing.
    ! grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$WORK/stderr.log" || fail "the game complained"
}

# Where no device can be opened the game plays on silently and says nothing.
play_without_device() {
    log "--- no audio device"
    (cd "$WORK" && XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=no-such-driver exec "$GAME" --seed "$SEED" >/dev/null 2>"$WORK/stderr.log") &
    GAME_PID=$!
    WIN=$(timeout 20 xdotool search --sync --all --pid "$GAME_PID" --name "^${TITLE//./\\.}\$" 2>/dev/null | head -n1)
    [[ -n $WIN ]] || fail "no game window"
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the game window"
    send space n r r Return
    timeout 20 xdotool type --window "$WIN" --delay 60 -- "Hero" 2>/dev/null || fail "cannot type"
    send Return shift+s Down Up shift+s shift+s Left
    quit_game
    local status=$QUIT_STATUS
    [[ $status -eq 0 ]] || fail "without a device the game ended with status $status"
    [[ ! -s $WORK/stderr.log ]] || fail "without a device the game said something"
}

start_x 1024x768
play_fight loud 0
play_fight soft 32
play_without_device

read -r loud_n loud_rms loud_peak < <(loudness "$WORK/loud.raw")
log "at 128: $loud_n samples of sound, RMS $loud_rms, peak $loud_peak"
[[ $loud_n -gt 22050 ]] || fail "less than a second of sound after S and the fight"
awk -v r="$loud_rms" -v p="$loud_peak" 'BEGIN { exit !(r > 300 && p > 3000 && p < 32767) }' ||
    fail "the fight is not heard clearly, or clips"
# The same stretch from the first sound on: the piece's start and the first blows.
read -r soft_n soft_rms soft_peak < <(loudness "$WORK/soft.raw" "$loud_n")
read -r _ loud_rms _ < <(loudness "$WORK/loud.raw" "$soft_n")
log "at 64: $soft_n samples of sound, RMS $soft_rms, peak $soft_peak"
awk -v l="$loud_rms" -v s="$soft_rms" 'BEGIN { exit !(s / l > 0.4 && s / l < 0.6) }' ||
    fail "at half the volume the RMS is $soft_rms against $loud_rms, not half"
echo "PASS window sound test"
