#!/usr/bin/env bash
# Sets up, builds and starts the game, in the same save folder as the installed
# game's menu entry: $XDG_DATA_HOME/gravemire (by default ~/.local/share/gravemire).
# Options go to the game: bash tools/play.sh --seed 42
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
# The folder as packaging/gravemire-desktop chooses it: a relative XDG_DATA_HOME is not used.
case ${XDG_DATA_HOME:-} in
  /*) data="$XDG_DATA_HOME" ;;
  *) data="${HOME:?HOME is not set, so there is no place for the saved game}/.local/share" ;;
esac
saves="$data/gravemire"
echo "Playing in $saves (the saved game and its backups are kept there)"
bash tools/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target gravemire
mkdir -p -- "$saves"
cd -- "$saves"
exec "$root/build/gravemire" "$@"
