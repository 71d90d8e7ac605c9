#!/usr/bin/env bash
# The browser tests under CTest:
#   browser_test.sh site SITE ICONS           builds the web site into SITE (tools/web.sh)
#   browser_test.sh run SITE RUNNER CASE...    plays CASE in headless chromium (game_test.js)
#   browser_test.sh storage SITE RUNNER CASE... the same for the save folder's cases (storage_test.js)
#   browser_test.sh touch SITE RUNNER CASE...  the same on phones and tablets (touch_test.js)
#   browser_test.sh sound SITE                 listens to the page's audio graph (sound_test.js)
#   browser_test.sh recording SITE RUNNER CASE... the recordings' cases (recording_test.js)
# Where emscripten, chromium, node or the test's npm packages are missing the
# test is skipped (status 77), or fails under tools/test.sh, which installs them all.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

skip() {
    if [[ -n ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]]; then
        echo "FAIL browser test: $*"
        exit 1
    fi
    echo "SKIP browser test: $*"
    exit 77
}

command -v node >/dev/null || skip "node is not installed (bash tools/setup-debian.sh)"
case "${1:-}" in
  site)
    command -v emcc >/dev/null || skip "emscripten is not installed (bash tools/setup-debian.sh)"
    GRAVEMIRE_ICONS="$3" exec bash "$root/tools/web.sh" build "$2"
    ;;
  run|storage|touch|sound|recording)
    [ -x /usr/bin/chromium ] || skip "chromium is not installed (bash tools/setup-debian.sh)"
    [ -d "$here/node_modules/puppeteer-core" ] || skip "puppeteer-core is not installed (bash tools/setup-debian.sh)"
    [ -f "$2/index.html" ] || skip "no web site in $2 (the test web_site builds it)"
    test_file="$here/game_test.js"
    [ "$1" = storage ] && test_file="$here/storage_test.js"
    [ "$1" = touch ] && test_file="$here/touch_test.js"
    [ "$1" = sound ] && test_file="$here/sound_test.js"
    [ "$1" = recording ] && test_file="$here/recording_test.js"
    shift
    exec node "$test_file" "$@"
    ;;
  *) echo "usage: browser_test.sh site SITE ICONS | run|storage|touch|recording SITE RUNNER CASE... | sound SITE" >&2; exit 2 ;;
esac
