#!/usr/bin/env bash
# The game for the browser, as a folder of static files any web server can host.
#
#   bash tools/web.sh [build] [SITE]          builds the site into SITE (default build-web/site)
#   bash tools/web.sh serve [SITE] [PORT]     serves SITE on http://127.0.0.1:PORT/ (default 8640,
#                                             or the next free port after it)
#   bash tools/web.sh size [SITE]             prints the size of the site's files, and gzipped
#
# The site is index.html and the page's scripts beside it in platform/web/,
# game.js, game.wasm and favicon.png. The build uses
# Debian's emscripten in build-web/, and a native build of the icon maker in
# build-web/tools/ (GRAVEMIRE_ICONS names one already built instead).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command="${1:-build}"
# "serve 8700" names a port, not a site.
port=8640
if [ "$command" = serve ] && [[ ${2:-} =~ ^[0-9]+$ ]]; then
  port="$2"
  set -- "$1"
fi
site="$(realpath -m "${2:-$root/build-web/site}")"
usage="usage: web.sh [build [SITE] | serve [SITE] [PORT] | size [SITE]]"

need_site() {
  [ -f "$site/index.html" ] || { echo "web.sh: no site in $site; build it first: bash tools/web.sh build" >&2; exit 1; }
}

case "$command" in
  build) ;;
  serve)
    port="${3:-$port}"
    [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
      { echo "web.sh: $port is not a port (1 to 65535)" >&2; echo "$usage" >&2; exit 2; }
    need_site
    # A port in use is said in one line, and the next free one is taken.
    exec python3 - "$site" "$port" <<'PY'
import functools, http.server, sys
site, first = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
for port in range(first, min(first + 100, 65536)):
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        break
    except OSError as error:
        print(f"web.sh: port {port} is in use ({error.strerror}), trying {port + 1}", file=sys.stderr)
else:
    sys.exit(f"web.sh: no free port from {first} to {port}")
print(f"Serving {site} on http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
    ;;
  size)
    need_site
    total=0 zipped=0
    for file in "$site"/*; do
      [ -f "$file" ] || continue
      bytes=$(stat -c %s "$file") packed=$(gzip -9 -c "$file" | wc -c)
      printf '%-14s %9d bytes %9d gzipped\n' "$(basename "$file")" "$bytes" "$packed"
      total=$((total + bytes)) zipped=$((zipped + packed))
    done
    printf '%-14s %9d bytes %9d gzipped\n' "in all" "$total" "$zipped"
    exit 0
    ;;
  *) echo "$usage" >&2; exit 2 ;;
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
