#!/usr/bin/env bash
# The Windows build: tools/windows.sh cross-compiles one gravemire.exe that
# needs no DLL beside it and packs the zip; built again in another folder, it
# gives the same zip byte for byte.
#
#   bash tests/platform/win32/windows_build_test.sh OUT path/to/gravemire-icons

set -u -o pipefail
if [[ $# -ne 2 ]]; then
    echo "usage: $0 OUT path/to/gravemire-icons" >&2
    exit 2
fi
OUT=$(realpath -m -- "$1")
ICONS=$(realpath -- "$2") || exit 2
ROOT=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")/../../..")
readonly ZIP_NAME=gravemire-1.0-windows-x64.zip

fail() {
    echo "FAIL windows build: $*"
    exit 1
}

missing=()
for tool in x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-windres x86_64-w64-mingw32-objdump zip unzip; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    why="${missing[*]} not installed (bash tools/setup-debian.sh installs g++-mingw-w64-x86-64, zip and unzip)"
    [[ -z ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]] || fail "$why"
    echo "SKIP windows build: $why"
    exit 77
fi

GRAVEMIRE_ICONS=$ICONS bash "$ROOT/tools/windows.sh" "$OUT" || fail "tools/windows.sh failed"
exe="$OUT/cross/gravemire.exe"
[[ -f $exe && -f $OUT/$ZIP_NAME ]] || fail "no gravemire.exe or $ZIP_NAME in $OUT"

headers=$(x86_64-w64-mingw32-objdump -p "$exe") || fail "gravemire.exe is no Windows executable"
grep -q 'PE32+' <<<"$headers" || fail "gravemire.exe is no 64-bit Windows executable"
grep -qE 'Subsystem.*\(Windows GUI\)' <<<"$headers" || fail "gravemire.exe is no windowed program"
# The shell is loaded only for the one call that names the save folder: imported,
# it stays with the libraries it brings, 1.5 MB of the game's memory under Wine.
! grep -qiE 'DLL Name: shell32\.dll' <<<"$headers" || fail "gravemire.exe imports shell32.dll"
# The icon (types 3 and 14), the version (16) and the manifest (24) are resources of the executable.
types=$(sed -n '/Type Table/,$p' <<<"$headers" | sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' |
    LC_ALL=C sort | tr '\n' ' ')
[[ $types == "10 18 3 e " ]] || fail "gravemire.exe has the resources of types '$types', not the icon, version and manifest"
grep -q 'PerMonitorV2' < <(strings -n 8 "$exe") || fail "gravemire.exe's manifest asks for no per-monitor DPI"
[[ $(strings -el "$exe" | grep -cxE 'ProductVersion|1\.0|Gravemire') -ge 3 ]] || fail "gravemire.exe has no version information"

listing=$(unzip -Z1 "$OUT/$ZIP_NAME") || fail "$ZIP_NAME is no zip"
[[ $listing == $'gravemire-1.0/LICENSE.txt\ngravemire-1.0/README.txt\ngravemire-1.0/gravemire.exe' ]] ||
    fail "$ZIP_NAME holds: $listing"
unzip -p "$OUT/$ZIP_NAME" gravemire-1.0/gravemire.exe | cmp -s - "$exe" || fail "the zip's gravemire.exe is not the one built"

# Built again from the same sources in another folder: the same bytes.
again=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-windows-again.XXXXXX") || exit 1
trap 'rm -rf -- "$again"' EXIT
GRAVEMIRE_ICONS=$ICONS bash "$ROOT/tools/windows.sh" "$again/out" >/dev/null 2>&1 || fail "the second build failed"
cmp -s "$OUT/$ZIP_NAME" "$again/out/$ZIP_NAME" || fail "a second build in another folder gave another zip"
echo "PASS windows build: $(stat -c %s "$exe") bytes of gravemire.exe, $(stat -c %s "$OUT/$ZIP_NAME") bytes of zip"
