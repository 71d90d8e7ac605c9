#!/usr/bin/env bash
# The web build in headless chromium (bench/browser_bench.js): navigation to the
# title, bytes loaded, time per key over a walk, idle CPU of the tab.
#
#   bash bench/browser.sh [MOVES] [RUNS]    builds the site (tools/web.sh) first
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web.sh build build-web/site >/dev/null
exec node bench/browser_bench.js build-web/site "${1:-300}" "${2:-5}"
