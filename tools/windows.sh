#!/usr/bin/env bash
# The game for Windows, cross-compiled with Debian's mingw-w64:
#
#   bash tools/windows.sh [OUT]
#
# builds OUT/cross/gravemire.exe (one self-contained executable: no DLL beside
# it) and packs OUT/gravemire-1.0-windows-x64.zip with it, the licence and a
# README.txt for players. OUT defaults to build-windows. The same sources give
# the same zip, byte for byte. The executable's icon is drawn by a native build
# of the icon maker in OUT/tools/ (GRAVEMIRE_ICONS names one already built instead).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-windows}")"
cd "$root"
for tool in x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-windres x86_64-w64-mingw32-strip zip; do
  command -v "$tool" >/dev/null || {
    echo "windows.sh: $tool is missing: bash tools/setup-debian.sh installs g++-mingw-w64-x86-64 and zip" >&2
    exit 1
  }
done
jobs="$(( $(nproc) < 6 ? $(nproc) : 6 ))"
mkdir -p "$out"

icons="${GRAVEMIRE_ICONS:-}"
if [ -z "$icons" ]; then
  cmake -S . -B "$out/tools" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGRAVEMIRE_BENCH=OFF >/dev/null
  cmake --build "$out/tools" -j"$jobs" --target gravemire-icons >/dev/null
  icons="$out/tools/gravemire-icons"
fi
"$icons" --ico "$out/gravemire.ico" 16 32 48 64

# Built for size: the game waits for keys, and the one hot spot (the checksum) is optimised for speed anyway.
cmake -S . -B "$out/cross" -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DGRAVEMIRE_BENCH=OFF -DGRAVEMIRE_WERROR=ON \
  -DGRAVEMIRE_WINDOWS_ICON="$out/gravemire.ico" >/dev/null
cmake --build "$out/cross" -j"$jobs" --target gravemire
exe="$out/cross/gravemire.exe"
# The game stands alone: it may need only what every Windows has.
if x86_64-w64-mingw32-objdump -p "$exe" | grep -i 'DLL Name' | grep -viE ' (kernel32|user32|gdi32|shell32|ole32|msvcrt|advapi32)\.dll$'; then
  echo "windows.sh: gravemire.exe needs a DLL that Windows does not have (above)" >&2
  exit 1
fi

# The zip: its entries sorted, each stamped with one fixed time and mode, no
# folder entries or extra fields, so that nothing of the build machine or the time gets in.
pack="$(mktemp -d)"
trap 'rm -rf "$pack"' EXIT
folder="$pack/gravemire-1.0"
mkdir -p "$folder"
cp "$exe" "$folder/gravemire.exe"
# The licence and the README with Windows' line ends, for Notepad of old.
sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"
sed 's/$/\r/' packaging/windows/README.txt >"$folder/README.txt"
chmod 0644 "$folder"/*
TZ=UTC touch -d '2026-01-01 00:00:00' "$folder"/* "$folder"
zipfile="$out/gravemire-1.0-windows-x64.zip"
rm -f "$zipfile"
(cd "$pack" && find gravemire-1.0 -type f | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$zipfile" -@)
echo "Built $exe ($(stat -c %s "$exe") bytes) and $zipfile ($(stat -c %s "$zipfile") bytes)"
