#!/usr/bin/env bash
# What installing gives: the game and its menu launcher, a valid menu entry and
# software-centre listing, the icons, the manual pages, the copyright and the
# changelog, both in an install tree and in the Debian package; the launcher
# starting the game in the player's data directory, with its options; a
# package lintian finds nothing wrong with, built the same byte for byte by a
# second build of the same sources in other folders.
#
#   bash tests/packaging/install_test.sh BUILD_DIR

set -u -o pipefail

if [[ $# -ne 1 || ! -f $1/CMakeCache.txt ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
BUILD=$(realpath -- "$1")
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
SOURCE=$(cache_value CMAKE_HOME_DIRECTORY)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gravemire-install.XXXXXX") || exit 1
trap 'rm -rf -- "$WORK"' EXIT

fail() {
    echo "FAIL install test: $*"
    exit 1
}
log() { printf '[install] %s\n' "$*"; }

# What a missing tool left unchecked. The test then ends as skipped (status 77,
# its SKIP_RETURN_CODE), or as failed where every tool should be there
# (GRAVEMIRE_REQUIRE_TEST_TOOLS, set by tools/test.sh, which installs them).
unchecked=()
missing_tools() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    echo "${missing[*]}"
}
finish() {
    if [[ ${#unchecked[@]} -gt 0 ]]; then
        for what in "${unchecked[@]}"; do log "not checked: $what"; done
        [[ -z ${GRAVEMIRE_REQUIRE_TEST_TOOLS:-} ]] || fail "tools are missing (bash tools/setup-debian.sh installs them)"
        echo "SKIP install test: the rest passes; bash tools/setup-debian.sh installs the missing tools"
        exit 77
    fi
    echo "PASS install test"
    exit 0
}

readonly ICON_SIZES=(16 32 48 64 128 256)
readonly APP_ID=org.gravemire.gravemire
readonly FILES=(games/gravemire games/gravemire-desktop share/applications/$APP_ID.desktop
                share/metainfo/$APP_ID.metainfo.xml share/man/man6/gravemire.6.gz
                share/man/man6/gravemire-desktop.6.gz share/doc/gravemire/copyright
                share/doc/gravemire/changelog.gz)
# Any date will do, as long as both packages are made with the same one.
export SOURCE_DATE_EPOCH=1797811200

# Width and height of a PNG file, from its header.
png_size() {
    od -An -t u1 -j 16 -N 8 "$1" | awk '{printf "%dx%d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}'
}

# ---------------------------------------------------------------- the install tree
prefix="$WORK/pre fix"   # a space, as a prefix may have one
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install failed"; }
for f in "${FILES[@]}"; do
    [[ -s $prefix/$f ]] || fail "the install tree lacks $f"
done
[[ -x $prefix/games/gravemire && -x $prefix/games/gravemire-desktop ]] || fail "the game or its launcher is not executable"
for size in "${ICON_SIZES[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/gravemire.png"
    [[ -s $icon ]] || fail "no ${size}x${size} icon"
    [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done
gzip -t "$prefix/share/man/man6/gravemire.6.gz" || fail "the manual page is not a gzip file"
for section in "OPTIONS" "EXIT STATUS" "FILES" "KEYS" "STARTING"; do
    zcat "$prefix/share/man/man6/gravemire.6.gz" | grep -q "^\.SH $section" || fail "the manual page has no $section"
done
[[ $(readlink "$prefix/share/man/man6/gravemire-desktop.6.gz") == gravemire.6.gz ]] ||
    fail "the manual page of gravemire-desktop is not a link to gravemire(6)"
entry="$prefix/share/applications/$APP_ID.desktop"
grep -qx "Exec=\"$prefix/games/gravemire-desktop\"" "$entry" || fail "the menu entry does not start the installed launcher: $(grep ^Exec "$entry")"
grep -qx 'Categories=Game;RolePlaying;' "$entry" || fail "the menu entry is not in Game;RolePlaying;"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
else
    unchecked+=("the menu entry against desktop-file-validate (desktop-file-utils is missing)")
fi
metainfo="$prefix/share/metainfo/$APP_ID.metainfo.xml"
grep -q "<id>$APP_ID</id>" "$metainfo" && grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not name $APP_ID and its menu entry"
if command -v appstreamcli >/dev/null; then
    # The file alone, then with the tree around it: the menu entry it launches must be there.
    { appstreamcli validate --no-net --pedantic "$metainfo" && appstreamcli validate-tree --no-net --pedantic "$prefix"; } \
        >"$WORK/appstream.log" 2>&1 || { cat "$WORK/appstream.log"; fail "appstreamcli rejects the metainfo"; }
    grep -Eq '^\s*[EW]:' "$WORK/appstream.log" && { cat "$WORK/appstream.log"; fail "appstreamcli warns about the metainfo"; }
else
    unchecked+=("the metainfo against appstreamcli validate (appstream is missing)")
fi
copyright="$prefix/share/doc/gravemire/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
diff <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
     <(sed -n '/^Permission is hereby granted/,$p' "$SOURCE/LICENSE") >/dev/null ||
    fail "the licence in the copyright file is not the one in LICENSE"
log "install tree holds the game, launcher, menu entry, metainfo, ${#ICON_SIZES[@]} icons, manual pages, copyright, changelog"

# ---------------------------------------------------------------- the launcher
# Beside a stand-in game that says where it was started, the launcher's choice of directory shows.
mkdir -p "$WORK/bin" "$WORK/home" "$WORK/cwd"
cp "$prefix/games/gravemire-desktop" "$WORK/bin/"
printf '#!/bin/sh\npwd >"$STARTED_IN"\nprintf "[%%s]" "$@" >"$STARTED_IN.args"\n' >"$WORK/bin/gravemire"
chmod 755 "$WORK/bin/gravemire"
launch() {
    rm -f "$WORK/started"
    (cd "$WORK/cwd" && env -u XDG_DATA_HOME -u HOME STARTED_IN="$WORK/started" "$@" "$WORK/bin/gravemire-desktop") 2>"$WORK/launch.err"
}
expect_started_in() {
    [[ -f $WORK/started && $(cat "$WORK/started") == "$1" ]] ||
        fail "the game started in '$(cat "$WORK/started" 2>/dev/null)', not '$1' ($(cat "$WORK/launch.err"))"
}
launch HOME="$WORK/home" || fail "the launcher failed with a home directory"
expect_started_in "$WORK/home/.local/share/gravemire"
launch HOME="$WORK/home" XDG_DATA_HOME="$WORK/da ta/\$(touch injected)" || fail "the launcher failed with XDG_DATA_HOME"
expect_started_in "$WORK/da ta/\$(touch injected)/gravemire"
[[ ! -e $WORK/cwd/injected && ! -e injected ]] || fail "a command in XDG_DATA_HOME was run"
launch HOME="$WORK/home" XDG_DATA_HOME="relative/path" || fail "the launcher failed with a relative XDG_DATA_HOME"
expect_started_in "$WORK/home/.local/share/gravemire"
(cd "$WORK" && env -u XDG_DATA_HOME HOME="$WORK/home" STARTED_IN="$WORK/started" bin/gravemire-desktop) ||
    fail "the launcher failed when started by a relative path"
expect_started_in "$WORK/home/.local/share/gravemire"
(cd "$WORK/cwd" && env HOME="$WORK/home" STARTED_IN="$WORK/started" "$WORK/bin/gravemire-desktop" --seed 42 "two  words" '') ||
    fail "the launcher failed with options"
[[ $(cat "$WORK/started.args") == '[--seed][42][two  words][]' ]] ||
    fail "the launcher handed the game $(cat "$WORK/started.args"), not its own options"
mkdir -p "$WORK/links" && ln -sf ../bin/gravemire-desktop "$WORK/links/gravemire-desktop"
(cd "$WORK/cwd" && env -u XDG_DATA_HOME HOME="$WORK/home" STARTED_IN="$WORK/started" ../links/gravemire-desktop) ||
    fail "the launcher failed when started through a link ($(cat "$WORK/launch.err" 2>/dev/null))"
expect_started_in "$WORK/home/.local/share/gravemire"
if launch; then fail "the launcher started the game without HOME or XDG_DATA_HOME"; fi
grep -q "HOME" "$WORK/launch.err" || fail "without HOME the launcher does not say why"
: >"$WORK/blocked"
if launch XDG_DATA_HOME="$WORK/blocked"; then fail "the launcher started the game where no directory can be made"; fi
[[ $(wc -l <"$WORK/launch.err") -ge 1 ]] || fail "an unusable data directory is not reported"
# The installed launcher finds the real game beside it (which, with no display, says so and ends).
status=0
(cd "$WORK/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$WORK/home" \
    timeout 10 "$prefix/games/gravemire-desktop") 2>"$WORK/game.err" || status=$?
[[ $status -eq 1 ]] && grep -q "no display" "$WORK/game.err" ||
    fail "the installed launcher did not start the game (status $status: $(cat "$WORK/game.err"))"
# Without a display the game still answers its command line, through the launcher too.
version=$(cd "$WORK/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" "$prefix/games/gravemire-desktop" --version 2>"$WORK/game.err") ||
    fail "gravemire-desktop --version failed: $(cat "$WORK/game.err")"
[[ $version == "gravemire 1.0" && ! -s $WORK/game.err ]] || fail "gravemire --version printed '$version', and '$(cat "$WORK/game.err")' on standard error"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/games/gravemire" --no-such-option >"$WORK/game.out" 2>"$WORK/game.err" || status=$?
[[ $status -eq 2 && ! -s $WORK/game.out && $(wc -l <"$WORK/game.err") -eq 2 ]] ||
    fail "an unknown option ended with status $status, out '$(cat "$WORK/game.out")', err '$(cat "$WORK/game.err")'"
log "the launcher starts the game in the data directory, made when missing, with paths taken literally and its options"

# ---------------------------------------------------------------- the Debian package
# dpkg-shlibdeps computes the package's dependencies.
missing=$(missing_tools cpack dpkg-deb dpkg-shlibdeps)
if [[ -n $missing ]]; then
    unchecked+=("the Debian package ($missing missing)")
    finish
fi
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$WORK"/package/*.deb 2>/dev/null | head -n1)
[[ -n $deb ]] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$WORK/contents"
for f in "${FILES[@]}"; do
    grep -qx "usr/$f" "$WORK/contents" || fail "the package lacks /usr/$f"
done
for size in "${ICON_SIZES[@]}"; do
    grep -qx "usr/share/icons/hicolor/${size}x${size}/apps/gravemire.png" "$WORK/contents" || fail "the package lacks the ${size}x${size} icon"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libsdl2* ]] || fail "the package's dependencies are not computed from the game: '$depends'"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "the package is not in section games"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/applications/$APP_ID.desktop" | grep -qx 'Exec="/usr/games/gravemire-desktop"' ||
    fail "the packaged menu entry does not start /usr/games/gravemire-desktop"
[[ $(dpkg-deb -f "$deb" Version) == "${version#gravemire }" ]] || fail "the package's version is not the game's, ${version#gravemire }"
[[ $(dpkg-deb -f "$deb" Maintainer) == "$(cache_value GRAVEMIRE_MAINTAINER)" ]] || fail "the package's maintainer is not GRAVEMIRE_MAINTAINER"
log "$(basename "$deb") holds them all; Depends: $depends"

# As a distribution checks a package: no error and no warning.
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1 | grep -v "running with root privileges" >"$WORK/lintian.log"
    [[ ${PIPESTATUS[0]} -eq 0 ]] || { cat "$WORK/lintian.log"; fail "lintian finds errors or warnings in the package"; }
    log "lintian: no error, no warning$([[ -s $WORK/lintian.log ]] && printf '; %s' "$(tr '\n' ';' <"$WORK/lintian.log")")"
else
    unchecked+=("the package against lintian (lintian is missing)")
fi

# ---------------------------------------------------------------- the same package again
# From a copy of the same sources, built in other folders with the same settings,
# only what the package holds: the two packages must be the same to the byte.
if ! git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1; then
    unchecked+=("that a second build gives the same package (the sources are not a git checkout)")
    finish
fi
second="$WORK/second"
mkdir -p "$second/source"
git -C "$SOURCE" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $SOURCE/$f ]] && printf '%s\0' "$f"; done |
    tar -C "$SOURCE" -cf - --null -T - | tar -C "$second/source" -xf - || fail "cannot copy the sources"
settings=(-G "$(cache_value CMAKE_GENERATOR)" -DBUILD_TESTING=OFF -DGRAVEMIRE_BENCH=OFF)
for var in CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS \
           GRAVEMIRE_WERROR GRAVEMIRE_SANITIZE GRAVEMIRE_INSTALL_BINDIR GRAVEMIRE_MAINTAINER; do
    settings+=("-D$var=$(cache_value "$var")")
done
{ cmake -S "$second/source" -B "$second/build" "${settings[@]}" &&
  cmake --build "$second/build" --parallel 4 --target gravemire gravemire-data &&
  cpack -G DEB --config "$second/build/CPackConfig.cmake" -B "$second/package"; } >"$WORK/second.log" 2>&1 ||
    { tail -n 30 "$WORK/second.log"; fail "the second build of the package failed"; }
again="$second/package/$(basename "$deb")"
if ! cmp "$deb" "$again"; then
    dpkg-deb -R "$deb" "$WORK/first.tree" && dpkg-deb -R "$again" "$WORK/second.tree"
    diff -r -q "$WORK/first.tree" "$WORK/second.tree"
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again")
    fail "a second build of the same sources made a different package"
fi
log "a second build in other folders made the same package, byte for byte"
finish
