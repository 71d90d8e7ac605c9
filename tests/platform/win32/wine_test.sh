#!/usr/bin/env bash
# The Windows game under Wine, on a private X server, in a Wine prefix of its own:
#
#   bash tests/platform/win32/wine_test.sh path/to/gravemire.exe path/to/gravemire-run
#
# The window shows, pixel for pixel at scale 1 and 2, what gravemire-run draws
# for the same seed and keys; W leaves in %APPDATA%\Gravemire the pair that
# gravemire-run writes, which loads again after a restart; a second game is
# refused; planted journals are recovered as the Linux game recovers them; the
# command line answers as on Linux. On a failed check the window's capture and
# the expected picture are kept in $GRAVEMIRE_SHOT_DIR (default: beside the exe).

set -u -o pipefail

readonly TITLE="Gravemire 1.0"
readonly KEY_PAUSE=0.06   # seconds between keys: a key is pressed when the game waits for one
readonly WAIT_SCREEN=15   # seconds for the window to show what is expected

if [[ $# -ne 2 ]]; then
    echo "usage: $0 path/to/gravemire.exe path/to/gravemire-run" >&2
    exit 2
fi
EXE=$(realpath -- "$1") || exit 2
RUNNER=$(realpath -- "$2") || exit 2
SHOT_DIR=${GRAVEMIRE_SHOT_DIR:-$(dirname -- "$EXE")}
HERE=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")
SOURCE_ROOT=$(realpath -- "$HERE/../../..")

skip() {
    if [[ -n ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]]; then
        echo "FAIL wine test: $*"
        exit 1
    fi
    echo "SKIP wine test: $*"
    exit 77
}

missing=()
for tool in wine wineboot wineserver Xvfb xdotool xwininfo xdpyinfo import convert compare cmp; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ ${#missing[@]} -eq 0 ]] ||
    skip "${missing[*]} not installed (bash tools/setup-debian.sh installs wine64, xvfb, xdotool, x11-utils and imagemagick)"
[[ -f $EXE ]] || skip "no Windows build at $EXE (the cross toolchain is missing)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-wine.XXXXXX") || exit 1
# shellcheck source=../../window/x_session.sh
source "$SOURCE_ROOT/tests/window/x_session.sh"
SCENARIO="setup"

log() { printf '[wine] %s\n' "$*"; }

fail() {
    echo "[wine] check failed in '$SCENARIO': $*" >&2
    if [[ -s $WORK/game.err ]]; then
        echo "[wine] game's stderr:" >&2
        sed 's/^/    /' "$WORK/game.err" >&2
    fi
    echo "FAIL wine test ($SCENARIO): $*"
    exit 1
}
x_session_fail() { fail "$@"; }

cleanup() {
    stop_game
    [[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null
    stop_x
    rm -rf -- "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scenario() {
    SCENARIO=$1
    log "--- $1"
}

# ---------------------------------------------------------------- Wine

export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
scenario "a new Wine prefix"
timeout 120 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a Wine prefix"
timeout 60 wineserver -w
SAVES="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Gravemire"
[[ -d $(dirname -- "$SAVES") ]] || fail "the prefix has no AppData\\Roaming at $(dirname -- "$SAVES")"

# ---------------------------------------------------------------- the command line

expect_answer() {
    local args=$1 want_status=$2 want_out=$3 want_err=$4 status=0
    timeout 60 wine "$EXE" $args >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null || status=$?
    [[ $status -eq $want_status ]] || fail "gravemire.exe $args ended with $status, expected $want_status"
    [[ -z $want_out ]] || grep -qF -- "$want_out" "$WORK/out.txt" || fail "gravemire.exe $args printed no '$want_out': $(head -c 300 "$WORK/out.txt")"
    if [[ -n $want_err ]]; then
        grep -qF -- "$want_err" "$WORK/err.txt" || fail "gravemire.exe $args gave no '$want_err' on stderr"
    fi
    log "gravemire.exe $args: status $status"
}

scenario "the command line"
expect_answer "--version" 0 "gravemire 1.0" ""
[[ $(cat "$WORK/out.txt") == "gravemire 1.0" ]] || fail "--version printed more than 'gravemire 1.0'"
expect_answer "--help" 0 "%APPDATA%\\Gravemire" ""
grep -q '^usage: gravemire \[--seed N\]$' "$WORK/out.txt" || fail "--help has no usage line"
expect_answer "--bogus" 2 "" "gravemire: unknown option '--bogus'"
[[ ! -s $WORK/out.txt ]] || fail "a bad option printed on the standard output"
expect_answer "--seed x" 2 "" "usage: gravemire [--seed N] [--help] [--version]"
[[ ! -d $SAVES ]] || fail "answering the command line made the save folder"

# ---------------------------------------------------------------- the game

game_running() {
    [[ -n $GAME_PID ]] && kill -0 "$GAME_PID" 2>/dev/null &&
        [[ $(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null) != Z ]]
}

# Starts the game with these arguments and waits for its window.
start_game() {
    stop_game
    (exec wine "$EXE" "$@" >"$WORK/game.out" 2>"$WORK/game.err" </dev/null) &
    GAME_PID=$!
    local tries=0
    WIN=""
    until [[ -n $WIN ]]; do
        WIN=$(xdotool search --all --pid "$GAME_PID" --name "^${TITLE//./\\.}\$" 2>/dev/null | head -n1)
        [[ -n $WIN ]] && break
        game_running || fail "the game ended before showing its window"
        tries=$((tries + 1))
        [[ $tries -le 300 ]] || fail "no window titled '$TITLE' within 30 s"
        sleep 0.1
    done
    # Without a window manager, keys reach only the window given the focus.
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the game window"
}

expect_exit() {
    local want=$1 tries=0 status=0
    while game_running; do
        tries=$((tries + 1))
        [[ $tries -le 100 ]] || fail "the game did not end within 10 s"
        sleep 0.1
    done
    wait "$GAME_PID" 2>/dev/null || status=$?
    GAME_PID=""
    [[ $status -eq $want ]] || fail "the game ended with status $status, expected $want"
    log "the game ended with status $status"
}

press() {
    game_running || fail "the game is not running to receive $1"
    timeout 10 xdotool key "$1" || fail "xdotool could not press $1"
    sleep "$KEY_PAUSE"
}

# The keys of a key script (tools/key_script.h) pressed one by one, each when
# the game has had the time to wait for it.
play_script() {
    local script=$1 token name count i
    # Quoted text is typed; everything else is split at blanks, comments dropped.
    while IFS= read -r token; do
        [[ -n $token ]] || continue
        if [[ $token == \"*\" ]]; then
            local text=${token:1:${#token}-2}
            for ((i = 0; i < ${#text}; ++i)); do
                game_running || fail "the game is not running to receive '$text'"
                timeout 10 xdotool type -- "${text:i:1}" || fail "xdotool could not type '$text'"
                sleep "$KEY_PAUSE"
            done
            continue
        fi
        count=1
        if [[ $token =~ ^(.+)\*([0-9]+)$ ]]; then
            token=${BASH_REMATCH[1]}
            count=${BASH_REMATCH[2]}
        fi
        case $token in
            Space) name=space ;; Enter) name=Return ;; Esc) name=Escape ;; Backspace) name=BackSpace ;;
            PgUp) name=Prior ;; PgDn) name=Next ;;
            Up | Down | Left | Right | Home | End | Insert | Delete | Tab | F[0-9] | F1[0-2]) name=$token ;;
            [a-zA-Z0-9]) name=$token ;;
            '?') name=question ;; '<') name=less ;; '>') name=greater ;; '+') name=plus ;; '-') name=minus ;;
            *) fail "the test cannot press '$token'" ;;
        esac
        for ((i = 0; i < count; ++i)); do press "$name"; done
    done < <(sed 's/#.*//' <<<"$script" | grep -oE '"[^"]*"|[^[:space:]]+')
}

# The client area (Wine's X window, with no window manager to frame it) until
# it equals the picture, at the window's scale.
expect_picture() {
    local want=$1 scale=$2 shot="$WORK/shot.png" differing="" tries=0
    while :; do
        timeout 10 import -window "$WIN" "$shot" 2>/dev/null &&
            differing=$(compare -metric AE "$want" "$shot" null: 2>&1 >/dev/null)
        [[ $differing == 0 ]] && break
        tries=$((tries + 1))
        if [[ $tries -ge $((WAIT_SCREEN * 4)) ]]; then
            cp "$shot" "$SHOT_DIR/wine_test-window.png" 2>/dev/null
            cp "$want" "$SHOT_DIR/wine_test-expected.png" 2>/dev/null
            fail "at scale $scale the window differs from gravemire-run in ${differing:-all} pixels" \
                "(kept as $SHOT_DIR/wine_test-window.png and wine_test-expected.png)"
        fi
        sleep 0.25
    done
}

# What gravemire-run draws for the seed and the script, at the scale: each page
# pixel a square of scale x scale.
expected_picture() {
    local seed=$1 script=$2 scale=$3 out=$4
    mkdir -p "$WORK/runner" && rm -rf -- "${WORK:?}/runner/"*
    (cd "$WORK/runner" && "$RUNNER" --seed "$seed" --script "$script" --png "$WORK/page.png" >/dev/null 2>&1)
    [[ -s $WORK/page.png ]] || fail "gravemire-run drew nothing for seed $seed"
    convert "$WORK/page.png" -sample "$((640 * scale))x$((480 * scale))!" "$out" || fail "cannot scale the picture"
}

# The seed and the key script of a golden test (tests/golden/NAME.keys).
golden_seed() { sed -n 's/^# seed \([0-9]*\)$/\1/p' "$SOURCE_ROOT/tests/golden/$1.keys" | head -n1; }
golden_script() { cat "$SOURCE_ROOT/tests/golden/$1.keys" || fail "no golden script $1"; }

# The cases: a name, a seed and a script; the last key of each leaves the
# screen to compare standing (none ends the game).
CASES=()
add_case() { CASES+=("$1"$'\t'"$2"$'\t'"$3"); }
add_case "the title" 7 ""
add_case "the main menu" 7 "Space"
add_case "a new character" 7 'Space n Enter "Hero" Enter'
fight=$(golden_script fight_and_pick_up)
add_case "a walk with a fight" "$(golden_seed fight_and_pick_up)" "$fight"
add_case "the inventory" "$(golden_seed fight_and_pick_up)" "$fight i"
add_case "the full map" "$(golden_seed fight_and_pick_up)" "$fight x"
death=$(golden_script killed_on_level_25)
add_case "the death picture" "$(golden_seed killed_on_level_25)" "${death%Space*}"

run_cases() {
    local scale=$1 entry name seed script geometry
    for entry in "${CASES[@]}"; do
        name=${entry%%$'\t'*}
        seed=${entry#*$'\t'}
        seed=${seed%%$'\t'*}
        script=${entry#*$'\t'*$'\t'}
        scenario "$name at scale $scale"
        expected_picture "$seed" "$script" "$scale" "$WORK/want.png"
        rm -rf -- "$SAVES"
        start_game --seed "$seed"
        geometry=$(window_geometry)
        [[ $geometry == "$((640 * scale))x$((480 * scale))" ]] || fail "the window is $geometry at scale $scale"
        play_script "$script"
        expect_picture "$WORK/want.png" "$scale"
        log "the window shows what gravemire-run draws"
        stop_game
    done
}

# A fresh X server, and Wine's processes that held the last one's connection ended.
new_screen() {
    stop_game
    wineserver -k 2>/dev/null
    start_x "$1"
    log "X server on $DISPLAY, screen $1"
}

# A screen where only scale 1 fits, then one where 2 fits with the frame.
new_screen 1024x768
run_cases 1
new_screen 1400x1100
run_cases 2

scenario "Alt+Enter goes full screen and back, the page kept pixel for pixel"
script='Space n Enter "Hero" Enter'
expected_picture 7 "$script" 2 "$WORK/want.png"
rm -rf -- "$SAVES"
start_game --seed 7
play_script "$script"
expect_picture "$WORK/want.png" 2
press alt+Return
for _ in $(seq 50); do [[ $(window_geometry) == 1400x1100 ]] && break; sleep 0.1; done
[[ $(window_geometry) == 1400x1100 ]] || fail "full screen, the window is $(window_geometry), not the screen's 1400x1100"
# The page at the largest whole scale that fits (2), centred, the bars black.
convert -size 1400x1100 xc:black \( "$WORK/page.png" -sample 1280x960! \) -geometry +60+70 -composite "$WORK/full.png" ||
    fail "cannot compose the full-screen picture"
expect_picture "$WORK/full.png" "2, full screen"
press alt+Return
for _ in $(seq 50); do [[ $(window_geometry) == 1280x960 ]] && break; sleep 0.1; done
[[ $(window_geometry) == 1280x960 ]] || fail "back from full screen, the window is $(window_geometry)"
expect_picture "$WORK/want.png" 2
log "full screen and back show the page as it was"

scenario "the close button (Alt+F4) quits at the title"
start_game --seed 7
press alt+F4
expect_exit 0

# ---------------------------------------------------------------- the saves

new_screen 1024x768
readonly SAVE_SCRIPT='Space n Enter "Hero" Enter Down Right W'

scenario "W writes the pair gravemire-run writes"
rm -rf -- "$SAVES" "$WORK/linux"
mkdir -p "$WORK/linux"
(cd "$WORK/linux" && "$RUNNER" --seed 7 --script "$SAVE_SCRIPT Q" >/dev/null 2>&1)
start_game --seed 7
[[ -f $SAVES/grvsave.lck ]] || fail "the game made no save folder with its lock in %APPDATA%"
play_script "$SAVE_SCRIPT"
for _ in $(seq 50); do [[ -f $SAVES/grvply.dat ]] && break; sleep 0.1; done
for file in grvlvl.dat grvply.dat; do
    cmp -s "$WORK/linux/$file" "$SAVES/$file" || fail "$file differs from the one gravemire-run wrote"
done
log "both files equal gravemire-run's, byte for byte"

scenario "a second game is refused"
FIRST_PID=$GAME_PID
FIRST_WIN=$WIN
GAME_PID=""
start_game --seed 7
expected_picture 7 "" 1 "$WORK/want.png"
timeout 10 import -window "$WIN" "$WORK/refused.png" 2>/dev/null || fail "cannot capture the second window"
count=$(convert "$WORK/refused.png" -crop 640x8+0+0 +repage -fill black +opaque white -fill white -opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
[[ ${count:-0} -gt 100 ]] || fail "the second game shows no refusal on its first row"
press space
expect_exit 1
GAME_PID=$FIRST_PID
WIN=$FIRST_WIN
timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the first game's window again"
press Q
expect_exit 0

scenario "the saved game loads after a restart"
(cd "$WORK/linux" && "$RUNNER" --seed 7 --script "Space l" --png "$WORK/page.png" >/dev/null 2>&1)
cp "$WORK/page.png" "$WORK/want.png"
start_game --seed 7
play_script "Space l"
expect_picture "$WORK/want.png" 1
log "the loaded game shows what gravemire-run shows"
stop_game

# ---------------------------------------------------------------- planted journals

# Two pairs of the Linux game: the old one saved, then moved and saved again.
mkdir -p "$WORK/pairs" && (
    cd "$WORK/pairs" && "$RUNNER" --seed 7 --script "$SAVE_SCRIPT Q" >/dev/null 2>&1 &&
        mkdir old new && cp grvlvl.dat grvply.dat old/ &&
        "$RUNNER" --seed 7 --script 'Space l Down Down W Q' >/dev/null 2>&1 && cp grvlvl.dat grvply.dat new/
) || fail "gravemire-run could not make two saved pairs"

sha() { sha256sum "$1" | cut -c1-64; }
size10() { printf '%010d' "$(stat -c %s "$1")"; }

# A journal as the game writes it (state/save_files.cpp): old and new file of
# each name by size and checksum, and the checksum of the lines before.
journal() {
    local body
    body="gravemire save journal 1"$'\n'
    for file in grvlvl.dat grvply.dat; do
        body+="$file old 1 $(size10 "$WORK/pairs/old/$file") $(sha "$WORK/pairs/old/$file")"
        body+=" new $(size10 "$WORK/pairs/new/$file") $(sha "$WORK/pairs/new/$file")"$'\n'
    done
    printf '%ssha256 %s\n' "$body" "$(printf '%s' "$body" | sha256sum | cut -c1-64)"
}

# The folders a save cut short leaves, planted into the folder named.
plant() {
    local dir=$1 how=$2
    mkdir -p "$dir"
    case $how in
        level-moved)  # the new level in place, the new player still under its temporary name
            cp "$WORK/pairs/new/grvlvl.dat" "$dir/grvlvl.dat"
            cp "$WORK/pairs/old/grvlvl.dat" "$dir/grvlvl.dat.old"
            cp "$WORK/pairs/old/grvply.dat" "$dir/grvply.dat"
            cp "$WORK/pairs/old/grvply.dat" "$dir/grvply.dat.old"
            cp "$WORK/pairs/new/grvply.dat" "$dir/grvply.dat.tmp"
            journal >"$dir/grvsave.jnl" ;;
        both-moved)  # both new files in place, the journal not yet removed
            cp "$WORK/pairs/new/grvlvl.dat" "$WORK/pairs/new/grvply.dat" "$dir/"
            cp "$WORK/pairs/old/grvlvl.dat" "$dir/grvlvl.dat.old"
            cp "$WORK/pairs/old/grvply.dat" "$dir/grvply.dat.old"
            journal >"$dir/grvsave.jnl" ;;
        damaged)  # a journal cut off, beside the old pair and a temporary file
            cp "$WORK/pairs/old/grvlvl.dat" "$WORK/pairs/old/grvply.dat" "$dir/"
            cp "$WORK/pairs/new/grvlvl.dat" "$dir/grvlvl.dat.tmp"
            journal | head -c 100 >"$dir/grvsave.jnl" ;;
        unmatched)  # a journal of other files than these
            cp "$WORK/pairs/new/grvlvl.dat" "$WORK/pairs/old/grvply.dat" "$dir/"
            cp "$WORK/pairs/old/grvlvl.dat" "$dir/grvply.dat.old"
            journal >"$dir/grvsave.jnl" ;;
    esac
}

# Each file of a folder with its checksum, leaving out the lock file and what
# is no part of the save (the key map the Windows game keeps in the same
# folder, the recordings and the list of games played).
listing() {
    (cd "$1" && for f in $(ls | LC_ALL=C sort); do
        case $f in grvsave.lck | keys.conf | recordings | grvgames.txt) ;; *) echo "$f $(sha "$f")" ;; esac
    done)
}

for how in level-moved both-moved damaged unmatched; do
    scenario "a planted journal ($how) is recovered as on Linux"
    rm -rf -- "$SAVES" "$WORK/planted"
    plant "$WORK/planted" "$how"
    plant "$SAVES" "$how"
    (cd "$WORK/planted" && "$RUNNER" --seed 7 --script "Space l" --png "$WORK/want.png" >/dev/null 2>&1)
    start_game --seed 7
    play_script "Space l"
    expect_picture "$WORK/want.png" 1
    stop_game
    [[ $(listing "$SAVES") == "$(listing "$WORK/planted")" ]] ||
        fail "the folder differs from the Linux game's after recovery:"$'\n'"$(diff <(listing "$WORK/planted") <(listing "$SAVES"))"
    log "the same files, byte for byte, and the same screen as on Linux: $(listing "$SAVES" | cut -d' ' -f1 | tr '\n' ' ')"
done

echo "PASS wine test"
