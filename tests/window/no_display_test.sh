#!/usr/bin/env bash
# Started where no display can show its window, the game must say so on
# standard error in one line and end at once with a failure status, instead of
# running invisibly and waiting for keys that cannot come.
#
#   bash tests/window/no_display_test.sh path/to/gravemire

set -u -o pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
    echo "usage: $0 path/to/gravemire" >&2
    exit 2
fi
GAME=$(realpath -- "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-nodisplay.XXXXXX") || exit 1
trap 'rm -rf -- "$WORK"' EXIT

fail() {
    echo "FAIL no-display test: $*"
    [[ -s $WORK/stderr ]] && sed 's/^/    stderr: /' "$WORK/stderr"
    exit 1
}

start=$(date +%s%N)
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER \
    timeout 5 "$GAME" </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

[[ $status -ne 124 ]] || fail "the game was still running after 5 s"
[[ $status -ne 0 ]] || fail "the game ended with status 0"
[[ $elapsed_ms -le 1000 ]] || fail "the game took $elapsed_ms ms to give up"
[[ $(wc -l <"$WORK/stderr") -eq 1 ]] || fail "standard error holds $(wc -l <"$WORK/stderr") lines, not one"
grep -q 'neither DISPLAY nor WAYLAND_DISPLAY is set' "$WORK/stderr" || fail "the message does not name what is missing"
[[ ! -s $WORK/stdout ]] || fail "the game wrote to standard output"
echo "PASS no-display test: status $status after $elapsed_ms ms: $(cat "$WORK/stderr")"
