#!/usr/bin/env bash
# Plays the game in a real terminal: tmux (a private server), keys sent with
# send-keys, the screen read back with capture-pane. Each case is one test:
#
#   bash tests/platform/terminal/terminal_test.sh GAME RUNNER CHECK CASE
#
# GAME is gravemire, RUNNER gravemire-run, CHECK gravemire-terminal-check.
# Cases: title_menu, new_character, walk_fight, inventory_map, death_picture,
# too_small, modes, hangup, no_display, recording. A screen case plays a key script in the terminal
# and with the runner and asks that every cell where the runner shows a
# character shows the same character in the same colours in the terminal.

set -u -o pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 GAME RUNNER CHECK CASE" >&2
    exit 2
fi
GAME=$(realpath -- "$1") || exit 2
RUNNER=$(realpath -- "$2") || exit 2
CHECK=$(realpath -- "$3") || exit 2
CASE=$4
GOLDEN=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")/../../golden")

skip() {
    if [[ -n ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]]; then
        echo "FAIL terminal test: $*"
        exit 1
    fi
    echo "SKIP terminal test: $*"
    exit 77
}
command -v tmux >/dev/null || skip "tmux is not installed (bash tools/setup-debian.sh installs it)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-terminal.XXXXXX") || exit 1
# A server of the test's own: parallel runs and the user's tmux never meet.
SOCKET="gravemire-test-$$-$RANDOM"
tm() { LC_ALL=C.UTF-8 tmux -u -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf -- "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

DIR=""
STARTS=0
log() { printf '[terminal %s] %s\n' "$CASE" "$*"; }

fail() {
    echo "[terminal $CASE] check failed: $*" >&2
    if [[ -n $DIR ]]; then
        [[ -s $DIR/stderr.log ]] && sed 's/^/    game stderr: /' "$DIR/stderr.log" >&2
        tm capture-pane -p -t game 2>/dev/null | sed 's/^/    screen: /' >&2
        local pid
        pid=$(game_pid 2>/dev/null)
        [[ -n $pid ]] && echo "    game $pid: state $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null), waiting in $(cat "/proc/$pid/wchan" 2>/dev/null)" >&2
    fi
    echo "FAIL terminal test ($CASE): $*"
    exit 1
}

# Starts the game in a fresh directory in a terminal of the given size, from a
# seed; the shell around it notes the terminal's modes before and after, and
# the game's exit status.
start_game() {
    local seed=$1 columns=${2:-80} rows=${3:-60} how=${HOW:---terminal}
    STARTS=$((STARTS + 1))
    DIR="$WORK/game$STARTS"
    mkdir -p "$DIR"
    # A saved pair to start beside, for a game that loads one.
    if [[ -n ${FROM:-} ]]; then cp -- "$FROM/grvlvl.dat" "$FROM/grvply.dat" "$DIR/" || fail "no pair in $FROM"; fi
    cat >"$DIR/run.sh" <<SCRIPT
stty -a >stty.before
env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER XDG_CONFIG_HOME='$DIR/config' COLORTERM=truecolor LC_ALL=C.UTF-8 '$GAME' $how --seed $seed 2>stderr.log
echo \$? >status
stty -a >stty.after
exec sleep 600
SCRIPT
    tm new-session -d -s game -x "$columns" -y "$rows" -c "$DIR" "sh run.sh" || fail "tmux cannot start"
    settle
}

game_pid() { ps -o pid= --ppid "$(tm display -p -t game '#{pane_pid}')" | awk '$1 != "" {print $1; exit}'; }

# Waits until the screen has stayed the same for a moment: the game has taken
# the key and drawn what it draws.
settle() {
    local last="" now tries=0 same=0
    while [[ $same -lt 2 ]]; do
        sleep 0.06
        now=$(tm capture-pane -p -e -t game 2>/dev/null | md5sum)
        if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0; last=$now; fi
        tries=$((tries + 1))
        [[ $tries -le 200 ]] || fail "the screen did not settle"
    done
}

# Sends the keys of a key script one by one, each once the game has taken the last.
send_script() {
    local kind name
    printf '%s\n' "$1" >"$WORK/keys"
    "$CHECK" keys "$WORK/keys" >"$WORK/tmux-keys" || fail "cannot read the key script: $1"
    while read -r kind name; do
        if [[ $kind == K ]]; then tm send-keys -t game "$name"; else tm send-keys -t game -l -- "$name"; fi
        settle
    done <"$WORK/tmux-keys"
}

# The terminal shows what the runner's last screen of the same seed and keys shows.
expect_runner_screen() {
    local seed=$1 script=$2 name=$3 out="$WORK/runner-$3"
    mkdir -p "$out"
    printf '%s\n' "$script" >"$out/keys"
    (cd "$out" && "$RUNNER" --seed "$seed" --keys keys --screen screen --colors colors --drawn drawn 2>/dev/null)
    tm capture-pane -p -e -N -t game >"$out/capture" || fail "cannot capture the pane"
    local result
    result=$("$CHECK" compare "$out/capture" "$out/screen" "$out/colors" "$out/drawn" 2>"$out/differences") ||
        fail "the $name differs from the runner's: $result; $(head -5 "$out/differences" | tr '\n' ';')"
    log "$name: $result"
}

# The one recording the game left in its folder.
recording_of() {
    local files=("$1"/recordings/*.grvrec)
    [[ ${#files[@]} -eq 1 && -f ${files[0]} ]] || fail "$1/recordings holds ${#files[@]} recordings: ${files[*]}"
    printf '%s\n' "${files[0]}"
}

# The runner replays the terminal game's recording to the page the pane showed
# before the game ended (capture) and to the pair the game saved (in folder).
expect_replay() {
    local file=$1 capture=$2 name=$3 folder=$4 out="$WORK/replay-$3"
    mkdir -p "$out/pair"
    "$RUNNER" --replay "$file" --screen "$out/screen" --colors "$out/colors" --drawn "$out/drawn" \
        --save-dir "$out/pair" 2>"$out/stderr" || fail "the $name does not replay: $(cat "$out/stderr")"
    local result
    result=$("$CHECK" compare "$capture" "$out/screen" "$out/colors" "$out/drawn" 2>"$out/differences") ||
        fail "the $name's last page differs from the terminal's: $result; $(head -5 "$out/differences" | tr '\n' ';')"
    for saved in grvlvl.dat grvply.dat; do
        cmp -s "$folder/$saved" "$out/pair/$saved" || fail "the $name's replay saved another $saved"
    done
    log "$name replays to the terminal's last page and saved pair: $result"
}

# The recording of the game in DIR replays to the pair the game saved, and the games list names it.
replay_saves_pair() {
    local name=$1 out="$WORK/replay-$1"
    mkdir -p "$out"
    "$RUNNER" --replay "$(recording_of "$DIR")" --screen "$out/screen" --save-dir "$out" 2>"$out/stderr" ||
        fail "the recording of $name does not replay: $(cat "$out/stderr")"
    for file in grvlvl.dat grvply.dat; do
        cmp -s "$DIR/$file" "$out/$file" || fail "the recording of $name replays to another $file"
    done
    grep -qF "$(basename -- "$(recording_of "$DIR")")" "$DIR/grvgames.txt" ||
        fail "the games list does not name the recording of $name"
    log "the recording of $name replays to the same pair; the games list names it"
}

# The game ends with this status, and gives the terminal back as it found it.
expect_ended() {
    local want=$1 tries=0
    until [[ -s $DIR/status ]]; do
        tries=$((tries + 1))
        [[ $tries -le 100 ]] || fail "the game did not end"
        sleep 0.1
    done
    sleep 0.2
    [[ $(cat "$DIR/status") == "$want" ]] || fail "the game ended with status $(cat "$DIR/status"), expected $want"
    cmp -s "$DIR/stty.before" "$DIR/stty.after" || fail "the terminal's modes changed: $(diff "$DIR/stty.before" "$DIR/stty.after" | tr '\n' ' ')"
    local flags
    flags=$(tm display -p -t game '#{alternate_on} #{cursor_flag} #{keypad_flag} #{wrap_flag}')
    [[ $flags == "0 1 0 1" ]] || fail "alternate screen, cursor, keypad, wrap are '$flags', not '0 1 0 1'"
    log "ended with status $want; modes, screen and cursor given back"
}

# A golden key script without its seed line and its last key.
golden_script() { grep -v '^# seed' "$GOLDEN/$1.keys"; }
golden_seed() { sed -n 's/^# seed //p' "$GOLDEN/$1.keys"; }

readonly HERO='Space n r r Enter "Ostrevane Seeker" Enter'

case $CASE in
title_menu)
    start_game 1
    expect_runner_screen 1 "" "title"
    send_script "Space"
    expect_runner_screen 1 "Space" "main menu"
    ;;
new_character)
    start_game 20261220
    send_script "Space n r r"
    expect_runner_screen 20261220 "Space n r r" "character generation"
    send_script 'Enter "Ostrevane Seeker" Enter'
    expect_runner_screen 20261220 "$HERO" "new game"
    ;;
walk_fight)
    seed=$(golden_seed fight_and_pick_up)
    start_game "$seed"
    send_script "$(golden_script fight_and_pick_up)"
    expect_runner_screen "$seed" "$(golden_script fight_and_pick_up)" "walk with a fight"
    ;;
inventory_map)
    start_game 20261220
    walk="$HERO Down Down Right Right PgDn Home Left Up End"
    send_script "$walk i"
    expect_runner_screen 20261220 "$walk i" "inventory"
    send_script "Esc x"
    expect_runner_screen 20261220 "$walk i Esc x" "full map"
    ;;
death_picture)
    seed=$(golden_seed killed_on_level_25)
    script=$(golden_script killed_on_level_25 | sed '$d')  # without the key that ends the picture
    start_game "$seed"
    send_script "$script"
    expect_runner_screen "$seed" "$script" "death picture"
    sleep 0.6  # keys of the picture's first half second are not heeded
    send_script "Space"
    expect_ended 0
    ;;
too_small)
    start_game 1 80 24
    row=$(tm capture-pane -p -t game | sed -n 12p)
    want="                 Make the terminal at least 80x60; it is 80x24."
    [[ $row == "$want" ]] || fail "row 12 of the small terminal is '$row'"
    log "a terminal of 80x24 asks for 80x60"
    tm resize-window -t game -x 80 -y 60 || fail "tmux cannot resize the window"
    settle
    expect_runner_screen 1 "" "title after the resize"
    ;;
modes)
    start_game 1
    send_script 'Space n Enter "Hero" Enter'
    tm send-keys -t game C-c
    settle
    tm capture-pane -p -t game | grep -q "Save the game before quitting? (y/n, Esc plays on)" ||
        fail "Ctrl+C does not ask to save"
    send_script "Esc Q"
    expect_ended 0
    tm kill-session -t game
    start_game 1
    send_script 'Space n Enter "Hero" Enter Down'
    kill -TERM "$(game_pid)" || fail "no game to send SIGTERM to"
    expect_ended 143
    ;;
hangup)
    start_game 20261220
    script="$HERO Down Down Right Right PgDn"
    send_script "$script"
    kill -HUP "$(game_pid)" || fail "no game to hang up on"
    expect_ended 0
    mkdir -p "$WORK/saved"
    (cd "$WORK/saved" && "$RUNNER" --seed 20261220 --script "$script W" >/dev/null 2>&1)
    for file in grvlvl.dat grvply.dat; do
        cmp -s "$DIR/$file" "$WORK/saved/$file" || fail "$file after the hang-up differs from what W writes"
    done
    log "the hang-up saved what W saves"
    replay_saves_pair "the hang-up"
    (cd "$DIR" && "$RUNNER" --seed 1 --script "Space l" --screen loaded >/dev/null 2>&1)
    grep -q "Could not load" "$DIR/loaded" && fail "the saved game does not load"
    cmp -s <(grep -v "Game saved" "$DIR/loaded" | head -44) <(cd "$WORK/saved" && "$RUNNER" --seed 1 --script "Space l" 2>/dev/null | head -44) ||
        fail "the loaded game does not show the saved map"
    log "and it loads"
    # On a screen that waits for keys of its own, the game is saved all the same.
    tm kill-session -t game
    start_game 20261220
    send_script "$script i"
    kill -HUP "$(game_pid)" || fail "no game to hang up on"
    expect_ended 0
    for file in grvlvl.dat grvply.dat; do
        cmp -s "$DIR/$file" "$WORK/saved/$file" || fail "$file after a hang-up in the inventory differs from what W writes"
    done
    log "a hang-up in the inventory saved what W saves"
    replay_saves_pair "the hang-up in the inventory"
    ;;
recording)
    # A game played in the terminal leaves a recording that replays to what
    # the terminal showed last and to the pair it saved, as the runner plays
    # the same keys; the games list names it. A game that loads that pair
    # replays once the pair is gone.
    script="$HERO Down Down Right Right PgDn s W"
    start_game 20261220
    first=$DIR
    send_script "$script"
    expect_runner_screen 20261220 "$script" "game before it ends"
    send_script "Q"
    expect_ended 0
    file=$(recording_of "$first")
    [[ $file == *_Ostrevane-Seeker.grvrec ]] || fail "the recording is named $file"
    expect_replay "$file" "$WORK/runner-game before it ends/capture" "terminal game" "$first"
    for saved in grvlvl.dat grvply.dat; do
        cmp -s "$first/$saved" "$WORK/runner-game before it ends/$saved" || fail "the runner saved another $saved"
    done
    grep -qF "	quit	" "$first/grvgames.txt" && grep -qF "$(basename -- "$file")" "$first/grvgames.txt" ||
        fail "the games list does not name the game: $(cat "$first/grvgames.txt" 2>/dev/null)"
    log "the runner saved the same pair; the games list names the recording"

    # The viewer in the terminal: run to the end, the last page stays until q.
    tm kill-session -t game
    HOW="--terminal --replay $file" start_game 1
    send_script "e"
    sleep 0.5
    settle
    tm capture-pane -p -e -N -t game >"$WORK/viewed" || fail "cannot capture the pane"
    result=$("$CHECK" compare "$WORK/viewed" "$WORK/replay-terminal game/screen" "$WORK/replay-terminal game/colors" \
        "$WORK/replay-terminal game/drawn" 2>"$WORK/viewed-differences") ||
        fail "the replay in the terminal ends on another page: $result; $(head -5 "$WORK/viewed-differences" | tr '\n' ';')"
    log "replayed in the terminal to the same last page: $result"
    send_script "q"
    expect_ended 0
    [[ -z $(ls -A -- "$DIR" | grep -v -e '^run.sh$' -e '^stty\.' -e '^stderr.log$' -e '^status$' -e '^config$') ]] ||
        fail "the replay wrote into its folder: $(ls -A -- "$DIR" | tr '\n' ' ')"

    tm kill-session -t game
    FROM=$first start_game 7
    send_script "Space l Left Up s W"
    tm capture-pane -p -e -N -t game >"$WORK/loaded" || fail "cannot capture the pane"
    grep -q "Could not load" "$WORK/loaded" && fail "the saved game does not load"
    send_script "Q"
    expect_ended 0
    mkdir -p "$WORK/kept"
    mv -- "$DIR/grvlvl.dat" "$DIR/grvply.dat" "$WORK/kept/" || fail "the loaded game saved no pair"
    rm -f -- "$DIR"/grvlvl.* "$DIR"/grvply.*
    expect_replay "$(recording_of "$DIR")" "$WORK/loaded" "loaded game" "$WORK/kept"
    ;;
no_display)
    # Without --terminal and with no display, the terminal is played in.
    HOW="" start_game 1
    expect_runner_screen 1 "" "title without a display"
    send_script "Space Esc"
    expect_ended 0
    ;;
*)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
echo "PASS terminal test ($CASE)"
