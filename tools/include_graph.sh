#!/usr/bin/env bash
# Prints which folder includes which, the cycles among the folders and among
# the files, the floors the folders stand on, and the includes that run up
# against tools/floors.txt (to a higher floor, or along a floor to a folder
# listed after their own).
#
#   bash tools/include_graph.sh              # the game's own folders, as tools/floors.txt lists them
#   bash tools/include_graph.sh -v           # also each include that crosses a folder
#   bash tools/include_graph.sh tests tools  # any folders, e.g. to see what the tests reach
#
# A folder is the directory a file is in (platform/sdl is not platform); a file
# is a header with its source (state/item.h and state/item.cpp are state/item).
# An include names the file it finds, from the project root or, for the tests'
# own helpers, from tests/.
set -euo pipefail
cd "$(dirname "$0")/.."

floors_file=tools/floors.txt
verbose=0
while [ $# -gt 0 ]; do
  case "$1" in
    -v) verbose=1 ;;
    *) break ;;
  esac
  shift
done
if [ $# -eq 0 ]; then
  # shellcheck disable=SC2046
  set -- $(sed 's/#.*//' "$floors_file")
fi
# "place folder" lines: the bottom floor first, and on a floor in the order listed.
floors="$(sed 's/#.*//' "$floors_file" | awk '{ for (i = 1; i <= NF; ++i) print ++place, $i }')"

# A folder and its subfolders; a subfolder also listed is read once.
find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort -u | while read -r file; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    if [ -f "$included" ]; then
      echo "$file $included"
    elif [ -f "tests/$included" ]; then
      echo "$file tests/$included"
    fi
  done
done | awk -v verbose="$verbose" -v floors="$floors" '
function folderOf(file) { sub(/\/[^\/]*$/, "", file); return file }
function moduleOf(file) { sub(/\.(h|cpp)$/, "", file); return file }
function node(folder) {
    if (!(folder in known)) { known[folder] = 1; name[++n] = folder }
}
function sortNames(   i, j, t) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && name[j - 1] > name[j]; --j) {
            t = name[j]; name[j] = name[j - 1]; name[j - 1] = t
        }
}
BEGIN {
    lines = split(floors, floorLine, "\n")
    for (l = 1; l <= lines; ++l) { split(floorLine[l], part, " "); floorOf[part[2]] = part[1] + 0 }
}
{
    from = folderOf($1); to = folderOf($2)
    fromModule = moduleOf($1); toModule = moduleOf($2)
    if (fromModule != toModule) {
        if (!(fromModule in isModule)) { isModule[fromModule] = 1; module[++modules] = fromModule }
        if (!(toModule in isModule)) { isModule[toModule] = 1; module[++modules] = toModule }
        moduleEdge[fromModule, toModule] = 1
        moduleHow[fromModule, toModule] = moduleHow[fromModule, toModule] "      " $1 " -> " $2 "\n"
    }
    if (from != to && (from in floorOf) && (to in floorOf) && floorOf[from] < floorOf[to]) upward[++ups] = $1 " -> " $2
    if (from == to) next
    node(from); node(to)
    pair = from SUBSEP to
    if (!((pair, $1) in seen)) { seen[pair, $1] = 1; files[pair]++ }
    how[pair] = how[pair] "      " $1 " -> " $2 "\n"
    edge[pair] = 1
}
END {
    sortNames()
    for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j) reach[i, j] = ((name[i], name[j]) in edge)
    for (k = 1; k <= n; ++k) for (i = 1; i <= n; ++i) if (reach[i, k])
        for (j = 1; j <= n; ++j) if (reach[k, j]) reach[i, j] = 1

    print "Folder includes (from -> to: how many files of from include to)"
    pairs = 0
    for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j) if ((name[i], name[j]) in edge) {
        ++pairs
        printf "  %-17s -> %-17s %3d%s\n", name[i], name[j], files[name[i], name[j]], reach[j, i] ? "   (in a cycle)" : ""
        if (verbose) printf "%s", how[name[i], name[j]]
    }
    linked = 0; bothWays = 0
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) {
        if ((name[i], name[j]) in edge || (name[j], name[i]) in edge) ++linked
        if ((name[i], name[j]) in edge && (name[j], name[i]) in edge) ++bothWays
    }
    printf "%d includes between %d folders: %d of the %d pairs of folders are linked, %d of them both ways.\n\n",
           pairs, n, linked, n * (n - 1) / 2, bothWays

    # A cycle is a group of folders that all reach each other.
    groups = 0
    for (i = 1; i <= n; ++i) if (!(i in group)) {
        group[i] = ++groups; members[groups] = name[i]; size[groups] = 1
        for (j = i + 1; j <= n; ++j) if (reach[i, j] && reach[j, i]) {
            group[j] = groups; members[groups] = members[groups] " " name[j]; ++size[groups]
        }
    }
    cycles = 0
    for (g = 1; g <= groups; ++g) if (size[g] > 1) {
        if (!cycles++) print "Folder cycles (folders that reach each other, and the includes inside each group)"
        print "  " members[g]
        for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j)
            if (group[i] == g && group[j] == g && (name[i], name[j]) in edge) {
                printf "    %-17s -> %-17s %3d\n", name[i], name[j], files[name[i], name[j]]
                if (verbose) printf "%s", how[name[i], name[j]]
            }
    }
    if (!cycles) print "No folder cycles."

    # The same among files, a header and its source counted as one.
    for (i = 1; i <= modules; ++i) for (j = 1; j <= modules; ++j)
        moduleReach[i, j] = ((module[i], module[j]) in moduleEdge)
    for (k = 1; k <= modules; ++k) for (i = 1; i <= modules; ++i) if (moduleReach[i, k])
        for (j = 1; j <= modules; ++j) if (moduleReach[k, j]) moduleReach[i, j] = 1
    fileCycles = 0
    for (i = 1; i <= modules; ++i) if (!(i in fileGroup)) {
        fileGroup[i] = i; text = module[i]; count = 1
        for (j = i + 1; j <= modules; ++j) if (moduleReach[i, j] && moduleReach[j, i]) {
            fileGroup[j] = i; text = text " " module[j]; ++count
        }
        if (count > 1) {
            if (!fileCycles++) print "File cycles (files that reach each other, a header with its source)"
            print "  " text
            for (a = i; a <= modules; ++a) for (b = i; b <= modules; ++b)
                if (fileGroup[a] == i && fileGroup[b] == i && (module[a], module[b]) in moduleEdge)
                    printf "%s", moduleHow[module[a], module[b]]
        }
    }
    if (!fileCycles) print "No file cycles."
    print ""

    # A floor is one more than the highest floor a folder includes; a cycle is one floor.
    for (g = 1; g <= groups; ++g) floor[g] = 0
    for (round = 1; round <= groups; ++round)
        for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j)
            if (group[i] != group[j] && (name[i], name[j]) in edge && floor[group[i]] < floor[group[j]] + 1)
                floor[group[i]] = floor[group[j]] + 1
    top = 0
    for (g = 1; g <= groups; ++g) if (floor[g] > top) top = floor[g]
    print "Floors as the includes stack the folders, top first (each includes only folders below it)"
    for (f = top; f >= 0; --f) {
        text = ""
        for (g = 1; g <= groups; ++g) if (floor[g] == f)
            text = text (text == "" ? "" : "   ") (size[g] > 1 ? "{" members[g] "}" : members[g])
        printf "  %2d  %s\n", f, text
    }
    print ""

    print "Includes that run up against the floors of tools/floors.txt"
    for (u = 1; u <= ups; ++u) print "  " upward[u]
    for (i = 1; i <= n; ++i) if (!(name[i] in floorOf)) printf "  (%s stands on no floor there)\n", name[i]
    printf "%d includes run up.\n", ups
}'
