#!/usr/bin/env bash
# The game for the browser, as a folder of static files any web server can host.
#
#   bash tools/web.sh [build] [SITE]          builds the site into SITE (default build-web/site)
#   bash tools/web.sh serve [SITE] [PORT]     serves SITE on http://127.0.0.1:PORT/ (default 8640)
#
# The site is index.html and the page's scripts beside it in platform/web/,
# game.js, game.wasm and favicon.png. The build uses
# Debian's emscripten in build-web/, and a native build of the icon maker in
# build-web/tools/ (GRAVEMIRE_ICONS names one already built instead).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command="${1:-build}"
site="$(realpath -m "${2:-$root/build-web/site}")"

case "$command" in
  build) ;;
  serve)
    port="${3:-8640}"
    [ -f "$site/index.html" ] || { echo "web.sh: no site in $site; build it first: bash tools/web.sh build" >&2; exit 1; }
    echo "Serving $site on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
    ;;
  *) echo "usage: web.sh [build [SITE] | serve [SITE] [PORT]]" >&2; exit 2 ;;
esac

cd "$root"
bash tools/setup-debian.sh
jobs="$(( $(nproc) < 5 ? $(nproc) : 5 ))"
# Emscripten's optimizer needs acorn, which Debian installs for its own node
# only; a node from elsewhere finds it through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGRAVEMIRE_BENCH=OFF \
  -DGRAVEMIRE_WERROR=ON >/dev/null
cmake --build build-web -j"$jobs" --target game

icons="${GRAVEMIRE_ICONS:-}"
if [ -z "$icons" ]; then
  cmake -S . -B build-web/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGRAVEMIRE_BENCH=OFF >/dev/null
  cmake --build build-web/tools -j"$jobs" --target gravemire-icons
  icons=build-web/tools/gravemire-icons
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$icons" "$scratch" 32 >/dev/null

mkdir -p "$site"
cp platform/web/index.html platform/web/*.js build-web/game.js build-web/game.wasm "$site/"
cp "$scratch/32x32/apps/gravemire.png" "$site/favicon.png"
echo "The site is in $site: bash tools/web.sh serve${2:+ $site} to play it on http://127.0.0.1:8640/"
