#!/usr/bin/env bash
# Drives the real game window on a private X server with synthetic key presses.
#
#   bash tests/window/real_window_test.sh path/to/gravemire path/to/gravemire-run
#
# Each scenario at the bottom is a list of steps: start_game, send, type_text,
# expect_alive, expect_exit, ... Add a step where the game gains a screen.
# On a failed check a screenshot is written next to the game binary (or into
# $GRAVEMIRE_SHOT_DIR) and its path printed.

set -u -o pipefail

readonly TITLE="Gravemire 1.0"
readonly WAIT_WINDOW=20   # seconds for the window to appear
readonly WAIT_EXIT=10     # seconds for the game to end after its last key
readonly QUIET_TIME=1     # seconds a key that must not end the game is given to do so

if [[ $# -ne 2 ]]; then
    echo "usage: $0 path/to/gravemire path/to/gravemire-run" >&2
    exit 2
fi
GAME=$(realpath -- "$1") || exit 2
RUNNER=$(realpath -- "$2") || exit 2
for program in "$GAME" "$RUNNER"; do
    if [[ ! -x $program ]]; then
        echo "FAIL real window test: $program is not an executable" >&2
        exit 1
    fi
done
SHOT_DIR=${GRAVEMIRE_SHOT_DIR:-$(dirname -- "$GAME")}
# A sanitizer build of the game leaks nothing of its own, but libdbus does (see the file).
export LSAN_OPTIONS="suppressions=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")/libdbus-leak.supp")${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-window.XXXXXX") || exit 1
# shellcheck source=SCRIPTDIR/x_session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x_session.sh"
GAME_DIR=""
SCENARIO="setup"
RUNS=0
SHOTS=0

log() { printf '[window] %s\n' "$*"; }

cleanup() {
    stop_game
    stop_x
    rm -rf -- "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

screenshot() {
    [[ -n ${DISPLAY:-} ]] || return 0
    SHOTS=$((SHOTS + 1))
    local shot="$SHOT_DIR/real_window_test-failure-$SHOTS.png"
    if command -v import >/dev/null; then
        timeout 10 import -window root "$shot" 2>/dev/null || return 0
    elif command -v xwd >/dev/null && command -v convert >/dev/null; then
        timeout 10 xwd -root -silent | convert xwd:- "$shot" 2>/dev/null || return 0
    else
        log "no screenshot: neither ImageMagick's import nor xwd with convert is installed"
        return 0
    fi
    log "screenshot: $shot"
}

fail() {
    echo "[window] check failed in '$SCENARIO': $*" >&2
    screenshot
    if [[ -n $GAME_DIR && -s $GAME_DIR/stderr.log ]]; then
        echo "[window] game's stderr:" >&2
        sed 's/^/    /' "$GAME_DIR/stderr.log" >&2
    fi
    echo "FAIL real window test ($SCENARIO): $*"
    exit 1
}
x_session_fail() { fail "$@"; }

# Ends the test as skipped (status 77, the test's SKIP_RETURN_CODE), or as failed
# where every tool should be there (GRAVEMIRE_REQUIRE_TEST_TOOLS, set by tools/test.sh).
skip() {
    if [[ -n ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]]; then
        echo "FAIL real window test: $*"
        exit 1
    fi
    echo "SKIP real window test: $*"
    exit 77
}

# The X server and the X and ImageMagick tools the test drives and reads the window with.
check_tools() {
    local missing=() tool
    for tool in Xvfb xdotool xwininfo xdpyinfo import convert compare; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [[ ${#missing[@]} -eq 0 ]] ||
        skip "${missing[*]} not installed (bash tools/setup-debian.sh installs xvfb, xdotool, x11-utils and imagemagick)"
}

# A screen of the given size (e.g. 1024x768), the game's and its tools' DISPLAY.
start_screen() {
    start_x "$1"
    log "X server on $DISPLAY, screen $1"
}

game_running() {
    [[ -n $GAME_PID ]] || return 1
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    # A child that has ended but is not yet reaped still answers kill -0.
    [[ $(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null) != Z ]]
}

window_exists() {
    xwininfo -id "$WIN" >/dev/null 2>&1
}

# Starts the game in a fresh directory (it writes its saves where it runs)
# and waits for its window.
start_game() {
    stop_game
    RUNS=$((RUNS + 1))
    [[ ${1:-} == same-directory && -n $GAME_DIR ]] || GAME_DIR="$WORK/run$RUNS"
    mkdir -p "$GAME_DIR"
    # A key map of the player's own must not change the keys sent, nor the test write one for them.
    (cd "$GAME_DIR" && XDG_CONFIG_HOME="$WORK/config" exec "$GAME" >stdout.log 2>stderr.log) &
    GAME_PID=$!
    WIN=$(timeout "$WAIT_WINDOW" xdotool search --sync --all --pid "$GAME_PID" --name "^${TITLE//./\\.}\$" 2>/dev/null | head -n1)
    if [[ -z $WIN ]]; then
        game_running || fail "the game ended before showing its window"
        fail "no window titled '$TITLE' within $WAIT_WINDOW s"
    fi
    # Synthetic keys go to the focused window; there is no window manager to focus it.
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the game window"
    log "game started (pid $GAME_PID, window $WIN)"
}

expect_window_size() {
    local want=$1 geometry
    geometry=$(window_geometry)
    [[ $geometry == "$want" ]] || fail "window is $geometry, expected $want"
    log "window is $geometry"
}

# The window opens centred on the screen.
expect_centred_on() {
    local screen_w=${1%x*} screen_h=${1#*x} info x y w h
    info=$(xwininfo -id "$WIN")
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    [[ $((x * 2 + w)) -eq $screen_w && $((y * 2 + h)) -eq $screen_h ]] ||
        fail "window at ${x},${y} (${w}x${h}) is not centred on the ${1} screen"
    log "window is centred on the screen"
}

# Resizes the window as another program would without asking a window manager,
# and gives the game time to answer.
shrink_window() {
    log "shrink to $1x$2"
    timeout 10 xdotool windowsize "$WIN" "$1" "$2" 2>/dev/null || fail "cannot resize the window to $1x$2"
    sleep 0.5
}

# Resizes the window as a window manager would and waits for the game to repaint.
resize_window() {
    log "resize to $1x$2"
    timeout 10 xdotool windowsize --sync "$WIN" "$1" "$2" 2>/dev/null || fail "cannot resize the window to $1x$2"
    sleep 0.5
}

# Where the page lies in the window: its whole-number scale and top-left corner,
# as "scale x y".
page_placement() {
    local geometry w h scale
    geometry=$(window_geometry)
    w=${geometry%x*}
    h=${geometry#*x}
    scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
    echo "$scale $(((w - 640 * scale) / 2)) $(((h - 480 * scale) / 2))"
}

# Where no whole multiple of 2 or more fits, the page is as large as fits,
# centred: "width height x y" of the picture in the window.
sharp_placement() {
    local geometry w h pw ph
    geometry=$(window_geometry)
    w=${geometry%x*}
    h=${geometry#*x}
    if ((w * 480 <= h * 640)); then pw=$w ph=$((w * 480 / 640)); else ph=$h pw=$((h * 640 / 480)); fi
    echo "$pw $ph $(((w - pw) / 2)) $(((h - ph) / 2))"
}

# A box of page pixels (width, height, x, y) as a crop box of a window capture.
page_box() {
    local scale x0 y0
    read -r scale x0 y0 < <(page_placement)
    echo "$(($1 * scale))x$(($2 * scale))+$((x0 + $3 * scale))+$((y0 + $4 * scale))"
}

# The window shows something other than black: the page reached the screen.
# For a step where the game has drawn something (the start screen is black for now).
expect_painted() {
    local max
    max=$(timeout 10 import -window "$WIN" png:- 2>/dev/null | convert png:- -format '%[fx:maxima]' info: 2>/dev/null)
    [[ -n $max ]] || fail "cannot capture the window"
    awk -v m="$max" 'BEGIN {exit !(m > 0)}' || fail "the window is black"
    log "window shows the page"
}

# Presses keys by their X names, e.g. send q Escape shift+q F12.
send() {
    game_running || fail "the game is not running to receive: $*"
    log "key $*"
    # The window may close while the last key is still being released;
    # whether that was right is for the next step to judge.
    if ! timeout 10 xdotool key --window "$WIN" --delay 50 "$@" 2>"$WORK/xdotool.log"; then
        window_exists && fail "xdotool could not send: $* ($(head -c 300 "$WORK/xdotool.log"))"
        # The server outlives the game (-noreset): what xdotool left pressed
        # when the window went would still be held in the next game.
        xdotool keyup "$@" 2>/dev/null || true
    fi
}

# Types text as the keyboard would, shifts and all.
type_text() {
    game_running || fail "the game is not running to receive: $1"
    log "type '$1'"
    timeout 30 xdotool type --window "$WIN" --delay 50 -- "$1" 2>"$WORK/xdotool.log" ||
        ! window_exists || fail "xdotool could not type: $1 ($(head -c 300 "$WORK/xdotool.log"))"
}

# Optionally how many seconds to wait first.
# shellcheck disable=SC2120
expect_alive() {
    sleep "${1:-$QUIET_TIME}"
    if ! game_running; then
        local status=0
        wait "$GAME_PID" 2>/dev/null || status=$?
        GAME_PID=""
        fail "the game ended (status $status) when it should still run"
    fi
    log "still running"
}

expect_exit() {
    local want=$1 tries=0 status=0
    while game_running; do
        tries=$((tries + 1))
        [[ $tries -le $((WAIT_EXIT * 10)) ]] || fail "the game did not end within $WAIT_EXIT s"
        sleep 0.1
    done
    wait "$GAME_PID" 2>/dev/null || status=$?
    GAME_PID=""
    [[ $status -eq $want ]] || fail "the game ended with status $status, expected $want"
    log "ended with status $status"
}

scenario() {
    SCENARIO=$1
    log "--- $1"
}

# Captures the window into a PNG file.
capture() {
    timeout 10 import -window "$WIN" "$1" 2>/dev/null || fail "cannot capture the window"
}

# How many pixels of a colour lie in a box (x, y, width, height) of a capture.
count_colour() {
    local file=$1 colour=$2 box=$3
    convert "$file" -crop "$box" +repage -fill black +opaque "$colour" -fill white -opaque "$colour" \
        -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null
}

# The map view shows the player and the bottom rows show the character.
expect_map() {
    local shot="$WORK/map$RUNS.png" player status
    sleep 0.5
    capture "$shot"
    player=$(count_colour "$shot" "#00FF00" "$(page_box 640 352 0 0)")
    status=$(count_colour "$shot" "#FFFFFF" "$(page_box 640 24 0 448)")
    [[ ${player:-0} -gt 0 ]] || fail "no player glyph on the map view"
    [[ ${status:-0} -gt 40 ]] || fail "the status rows are empty"
    log "map view shows the player; status rows are drawn"
}

# The page in a capture, cut out and brought to scale 1 by taking every
# scale-th pixel; a sharp picture loses nothing that way.
page_of_capture() {
    convert "$1" -crop "$(page_box 640 480 0 0)" +repage -sample '640x480!' "$2" ||
        fail "cannot cut the page out of $1"
}

# The whole page looks exactly as at scale 1, each page pixel a square of
# scale x scale equal window pixels.
expect_exact_pixels_of() {
    local shot="$WORK/scaled$RUNS.png" scale differing
    read -r scale _ < <(page_placement)
    sleep 0.5
    capture "$shot"
    page_of_capture "$shot" "$WORK/page.png"
    differing=$(compare -metric AE "$1" "$WORK/page.png" null: 2>&1 >/dev/null)
    [[ $differing == 0 ]] || fail "at scale $scale the page differs from scale 1 in $differing pixels"
    convert "$WORK/page.png" -sample "$((640 * scale))x$((480 * scale))!" "$WORK/blown.png" &&
        convert "$shot" -crop "$(page_box 640 480 0 0)" +repage "$WORK/cut.png" || fail "cannot scale the captures"
    differing=$(compare -metric AE "$WORK/blown.png" "$WORK/cut.png" null: 2>&1 >/dev/null)
    [[ $differing == 0 ]] || fail "at scale $scale $differing window pixels are not copies of their page pixel"
    log "scale $scale shows the page pixel for pixel"
}

# The colours of a picture, one a line as #RRGGBB, sorted.
colours_of() {
    convert "$1" -unique-colors -depth 8 txt:- | awk 'NR > 1 {print $3}' | sort
}

# The page is as large as the window allows, each page pixel a block of
# window pixels: the window pixel at the centre of each block shows its page
# pixel, so taking those back gives the page at scale 1 exactly (a lost or
# doubled row or column of blocks fails that), and the picture holds no colour
# the page does not (a blended one would). The block sizes are the unit tests'.
expect_sharp_pixels_of() {
    local shot="$WORK/sharp$RUNS.png" pw ph x0 y0 differing extra
    read -r pw ph x0 y0 < <(sharp_placement)
    sleep 0.5
    capture "$shot"
    convert "$shot" -crop "${pw}x${ph}+${x0}+${y0}" +repage "$WORK/cut.png" &&
        convert "$WORK/cut.png" -sample '640x480!' "$WORK/page.png" || fail "cannot cut the page out of $shot"
    differing=$(compare -metric AE "$1" "$WORK/page.png" null: 2>&1 >/dev/null)
    [[ $differing == 0 ]] || fail "at ${pw}x${ph} the page differs from scale 1 in $differing pixels"
    extra=$(comm -13 <(colours_of "$1") <(colours_of "$WORK/cut.png") | tr '\n' ' ')
    [[ -z $extra ]] || fail "at ${pw}x${ph} the picture has colours the page has not: $extra"
    log "${pw}x${ph} shows every page pixel as a sharp block"
}

# The map view (rows 1 to 44) looks exactly as in an earlier capture.
expect_same_map_as() {
    local shot="$WORK/again$RUNS.png" differing
    sleep 0.5
    capture "$shot"
    convert "$1" -crop 640x352+0+0 +repage "$WORK/before.png" &&
        convert "$shot" -crop "$(page_box 640 352 0 0)" +repage "$WORK/after.png" || fail "cannot crop the captures"
    differing=$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1 >/dev/null)
    [[ $differing == 0 ]] || fail "the loaded map differs from the saved one in $differing pixels"
    log "the loaded game shows the saved map"
}

expect_saved_files() {
    [[ $(stat -c %s "$GAME_DIR/grvlvl.dat" 2>/dev/null) == 1213844 ]] || fail "grvlvl.dat is missing or of the wrong size"
    [[ $(stat -c %s "$GAME_DIR/grvply.dat" 2>/dev/null) == 2764 ]] || fail "grvply.dat is missing or of the wrong size"
    log "both save files written"
}

# ---------------------------------------------------------------- scenarios

# From the start of the program to the map of a new game.
new_game() {
    expect_painted     # the title picture
    send space
    expect_alive
    send n             # New Game
    expect_alive
    send Return        # accept the rolled character
    type_text "Hero"
    send Return
    expect_alive
    expect_map
}

quit_with_capital_q() {
    scenario "Q quits, q and Esc do not"
    start_game
    expect_window_size 640x480
    new_game
    send q
    expect_alive
    send Escape
    expect_alive
    send shift+q
    expect_exit 0
}

quit_with_f12() {
    scenario "F12 quits"
    start_game
    new_game
    send F12
    expect_exit 0
}

save_and_load() {
    scenario "a saved game loads from the menu"
    start_game
    new_game
    send Down          # a step, so the saved game is not just the arrival
    send shift+w
    expect_alive
    capture "$WORK/saved.png"
    expect_saved_files
    send shift+q
    expect_exit 0

    expect_recording_replays "$GAME_DIR/grvlvl.dat" "$GAME_DIR/grvply.dat"

    start_game same-directory
    expect_painted
    send space
    send l             # Load Game
    expect_alive
    expect_same_map_as "$WORK/saved.png"
    send F12
    expect_exit 0
}

# The newest recording of GAME_DIR replays in the runner, without the save
# files, to the pair given; and in the window's viewer to its end.
expect_recording_replays() {
    local recording replayed="$WORK/replayed$RUNS" before
    recording=$(ls -t "$GAME_DIR"/recordings/*.grvrec 2>/dev/null | head -n1)
    [[ -n $recording ]] || fail "the game left no recording in recordings/"
    mkdir -p "$replayed"
    (cd "$replayed" && "$RUNNER" --replay "$recording" --save-dir "$replayed" >/dev/null 2>&1) ||
        fail "the runner cannot replay $recording"
    cmp -s "$replayed/grvlvl.dat" "$1" && cmp -s "$replayed/grvply.dat" "$2" ||
        fail "the recording replays to another saved pair than the window saved"
    log "the recording replays in the runner to the saved pair"

    before=$(cd "$GAME_DIR" && ls -lR --time-style=full-iso . | md5sum)
    stop_game
    (cd "$GAME_DIR" && XDG_CONFIG_HOME="$WORK/config" exec "$GAME" --replay "$recording" >"$WORK/viewer.log" 2>&1) &
    GAME_PID=$!
    WIN=$(timeout "$WAIT_WINDOW" xdotool search --sync --all --pid "$GAME_PID" --name "^${TITLE//./\\.}" 2>/dev/null | head -n1)
    [[ -n $WIN ]] || fail "the viewer showed no window"
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || fail "cannot focus the viewer's window"
    send e
    local tries=0
    until xdotool getwindowname "$WIN" 2>/dev/null | grep -q "replay the game is over"; do
        tries=$((tries + 1))
        [[ $tries -le 100 ]] || fail "the viewer did not reach the end ($(xdotool getwindowname "$WIN" 2>/dev/null))"
        sleep 0.1
    done
    send q
    expect_exit 0
    [[ $(cd "$GAME_DIR" && ls -lR --time-style=full-iso . | md5sum) == "$before" ]] ||
        fail "the viewer changed the save folder"
    log "the viewer plays the recording to its end and writes nothing"
}

# Writes a little-endian int32 into a file at a byte offset.
poke_int32() {
    local file=$1 offset=$2 value=$3 bytes=""
    for shift in 0 8 16 24; do bytes+=$(printf '\\x%02x' $(((value >> shift) & 255))); done
    printf "$bytes" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none || fail "cannot patch $file"
}

# A saved game whose third pack item, the starting potion, is a cursed potion
# of health that takes 1000 hit points and never fails its check.
deadly_save() {
    mkdir -p "$GAME_DIR"
    (cd "$GAME_DIR" && "$RUNNER" --seed 7 --script 'Space n Enter "Hero" Enter W Q' >/dev/null) ||
        fail "the runner could not make a saved game"
    local potion=$((356 + 2 * 72 + 32))   # Player inventory, record 2, its words
    poke_int32 "$GAME_DIR/grvply.dat" $((potion + 8)) 7        # effect: hit points
    poke_int32 "$GAME_DIR/grvply.dat" $((potion + 12)) -1000   # modifier
    poke_int32 "$GAME_DIR/grvply.dat" $((potion + 16)) 1       # difficulty
}

death_screen() {
    scenario "death shows the grave, a key ends the game with status 0 and nothing is saved"
    RUNS=$((RUNS + 1))
    GAME_DIR="$WORK/run$RUNS"
    deadly_save
    local before shot grave
    before=$(cd "$GAME_DIR" && md5sum grvlvl.dat grvply.dat)
    start_game same-directory
    expect_painted
    send space
    send l             # Load Game
    expect_alive
    # Quaff the potion and tap on as a player in a fight does: the taps come
    # within the picture's first half second and must not end the game unseen.
    send i q c Left Left
    expect_alive
    shot="$WORK/death.png"
    capture "$shot"
    grave=$(count_colour "$shot" "#292421" "$(page_box 640 480 0 0)")
    [[ ${grave:-0} -gt 100000 ]] || fail "the death picture is not shown (${grave:-0} pixels of its background)"
    log "the death picture is shown"
    send space
    expect_exit 0
    [[ $(cd "$GAME_DIR" && md5sum grvlvl.dat grvply.dat) == "$before" ]] || fail "the save files changed at death"
    log "the save files are as they were"
}

# On a large screen the window opens at the largest multiple of the page that
# fits (no window manager: no frame, no panel); resized, it keeps every page
# pixel a sharp square of whole window pixels, or where no multiple of 2 fits,
# a sharp block as large as fits.
large_screen() {
    scenario "a large screen opens the window at the largest multiple of the page that fits"
    start_game
    expect_window_size 1920x1440
    expect_centred_on 2560x1440
    new_game
    resize_window 640 480
    expect_window_size 640x480
    capture "$WORK/scale1.png"
    resize_window 1280 960
    expect_exact_pixels_of "$WORK/scale1.png"
    resize_window 1000 1000    # no multiple of 2 fits: the page is 1000x750, sharply
    expect_sharp_pixels_of "$WORK/scale1.png"
    resize_window 1366 768     # full screen on a laptop: 1024x768
    expect_sharp_pixels_of "$WORK/scale1.png"
    send F12
    expect_exit 0
}

# There is no window manager: the window must keep its smallest size by itself,
# and Alt+Enter, which no one can honour, must leave the picture as it was.
without_window_manager() {
    scenario "without a window manager the window keeps its size and its picture"
    start_game
    new_game
    capture "$WORK/windowed.png"
    send alt+Return
    expect_alive 0.5
    send alt+Return
    expect_alive 0.5
    expect_window_size 640x480
    expect_exact_pixels_of "$WORK/windowed.png"
    shrink_window 300 200
    expect_window_size 640x480
    shrink_window 1000 300
    expect_window_size 1000x480
    expect_exact_pixels_of "$WORK/windowed.png"
    send F12
    expect_exit 0
}

check_tools
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_screen 1024x768
quit_with_capital_q
quit_with_f12
save_and_load
death_screen
without_window_manager

start_screen 2560x1440
large_screen

echo "PASS real window test"
