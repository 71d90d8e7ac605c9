# shellcheck shell=bash
# The private X server and the game window under it, shared by the real-window
# test and the real-window benchmark (bench/real_window.sh). Sourced, after
# setting WORK (a scratch directory of the caller's) and defining
# x_session_fail MESSAGE, which reports and exits.
#
#   start_x SIZE       a fresh Xvfb with a screen of SIZE (e.g. 1024x768), as DISPLAY
#   stop_x             ends that server
#   stop_game          ends the game started as GAME_PID
#   window_geometry    the size of the window WIN, as WIDTHxHEIGHT

XVFB_PID=""
GAME_PID=""
WIN=""

stop_game() {
    [[ -n $GAME_PID ]] || return 0
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
}

stop_x() {
    [[ -n $XVFB_PID ]] || return 0
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
}

# Xvfb chooses a free display itself and reports it on the descriptor, so
# parallel runs cannot pick the same one. -noreset: by default the server resets
# when its last client leaves, and a game started one after another in the same
# server can then find no display.
start_x() {
    local number_file="$WORK/display"
    stop_game
    stop_x
    rm -f -- "$number_file"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$number_file" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    local tries=0
    until [[ -s $number_file ]]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            cat "$WORK/xvfb.log" >&2
            XVFB_PID=""
            x_session_fail "Xvfb did not start"
        fi
        tries=$((tries + 1))
        [[ $tries -le 100 ]] || x_session_fail "Xvfb reported no display within 10 s"
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$number_file")"
    export DISPLAY
    timeout 10 xdpyinfo >/dev/null 2>&1 || x_session_fail "Xvfb on $DISPLAY does not answer"
}

window_geometry() {
    xwininfo -id "$WIN" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'
}
