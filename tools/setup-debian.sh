#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev zlib1g-dev googletest libgtest-dev libbenchmark-dev
          xvfb xdotool x11-utils imagemagick clang libclang-rt-dev
          clang-format  # the layout check of tools/check_format.sh
          tmux libtinfo-dev  # the terminal back end (terminfo's colour count) and its tests
          dpkg-dev desktop-file-utils  # the package's computed dependencies, the menu entry's check
          emscripten chromium)  # the browser build and its tests
packages+=(lintian appstream)  # the package and its software-centre listing checked as a distribution does
packages+=(g++-mingw-w64-x86-64 libz-mingw-w64-dev zip unzip wine wine64)  # the Windows build (tools/windows.sh) and its tests under Wine
# The browser tests drive chromium from node; a node from elsewhere brings its own npm.
command -v npm >/dev/null || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The browser tests' npm packages, as pinned in their lock file, once per lock file.
browser_packages() {
  local dir stamp
  dir="$(cd "$(dirname "$0")/../tests/browser" && pwd)"
  stamp="$dir/node_modules/.package-lock.json"
  [ -f "$stamp" ] && [ "$stamp" -nt "$dir/package-lock.json" ] && return 0
  echo "Installing the browser tests' npm packages (tests/browser/package-lock.json)"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}
if [ ${#missing[@]} -eq 0 ]; then
  browser_packages
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup-debian.sh: installing these packages needs root, and sudo is not installed." >&2
    echo "Run this script as root, or as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "(through sudo, which may ask for your password)"
  sudo="sudo"
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
browser_packages
