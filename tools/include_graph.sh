#!/usr/bin/env bash
# Prints which folder includes which, the cycles among the folders with the
# includes that make them, and the floors that the folders stand on.
#
#   bash tools/include_graph.sh              # the game's own folders
#   bash tools/include_graph.sh -v           # also each include that crosses a folder
#   bash tools/include_graph.sh --by-folder  # the Monster record counted with monsters/ too
#   bash tools/include_graph.sh --order 'platform state display ... shell'
#                                            # also the includes that run up against this order
#   bash tools/include_graph.sh tests tools  # any folders, e.g. to see what the tests reach
#
# A folder is the directory a file is in (platform/sdl is not platform). An
# include names the folder of the file it finds, from the project root or, for
# the tests' own helpers, from tests/.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
by_folder=0
order=""
while [ $# -gt 0 ]; do
  case "$1" in
    -v) verbose=1 ;;
    --by-folder) by_folder=1 ;;
    --order) order="$2"; shift ;;
    *) break ;;
  esac
  shift
done
if [ $# -eq 0 ]; then
  set -- platform state catalog shell display dungeon items character monsters actions
fi

# The Monster record is part of the Level record, the save file: it is kept with
# the monsters, and stands on the floor of the records.
floor_folder() {
  case "$by_folder:$1" in
    0:monsters/monster.h | 0:monsters/monster.cpp) echo state ;;
    *) echo "${1%/*}" ;;
  esac
}

find "$@" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    if [ -f "$included" ]; then
      target="$(floor_folder "$included")"
    elif [ -f "tests/$included" ]; then
      target="$(floor_folder "tests/$included")"
    else
      continue
    fi
    echo "$(floor_folder "$file") $target $file $included"
  done
done | awk -v verbose="$verbose" -v byFolder="$by_folder" -v order="$order" '
function node(folder) {
    if (!(folder in known)) { known[folder] = 1; name[++n] = folder }
}
function sortNames(   i, j, t) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && name[j - 1] > name[j]; --j) {
            t = name[j]; name[j] = name[j - 1]; name[j - 1] = t
        }
}
$1 != $2 {
    node($1); node($2)
    pair = $1 SUBSEP $2
    if (!((pair, $3) in seen)) { seen[pair, $3] = 1; files[pair]++ }
    how[pair] = how[pair] "      " $3 " -> " $4 "\n"
    edge[pair] = 1
    line[++lines] = $0
}
END {
    sortNames()
    for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j) reach[i, j] = ((name[i], name[j]) in edge)
    for (k = 1; k <= n; ++k) for (i = 1; i <= n; ++i) if (reach[i, k])
        for (j = 1; j <= n; ++j) if (reach[k, j]) reach[i, j] = 1

    print "Folder includes (from -> to: how many files of from include to)"
    if (!byFolder) print "  (monsters/monster.h and .cpp, the Monster record inside the Level, count as state)"
    pairs = 0
    for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j) if ((name[i], name[j]) in edge) {
        ++pairs
        printf "  %-15s -> %-15s %3d%s\n", name[i], name[j], files[name[i], name[j]], reach[j, i] ? "   (in a cycle)" : ""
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
        if (!cycles++) print "Cycles (folders that reach each other, and the includes inside each group)"
        print "  " members[g]
        for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j)
            if (group[i] == g && group[j] == g && (name[i], name[j]) in edge) {
                printf "    %-15s -> %-15s %3d\n", name[i], name[j], files[name[i], name[j]]
                if (verbose) printf "%s", how[name[i], name[j]]
            }
    }
    if (!cycles) print "No cycles."
    print ""

    # A floor is one more than the highest floor a folder includes; a cycle is one floor.
    for (g = 1; g <= groups; ++g) floor[g] = 0
    for (round = 1; round <= groups; ++round)
        for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j)
            if (group[i] != group[j] && (name[i], name[j]) in edge && floor[group[i]] < floor[group[j]] + 1)
                floor[group[i]] = floor[group[j]] + 1
    top = 0
    for (g = 1; g <= groups; ++g) if (floor[g] > top) top = floor[g]
    print "Floors, top first (a folder includes only folders on lower floors, or of its own cycle)"
    for (f = top; f >= 0; --f) {
        text = ""
        for (g = 1; g <= groups; ++g) if (floor[g] == f)
            text = text (text == "" ? "" : "   ") (size[g] > 1 ? "{" members[g] "}" : members[g])
        printf "  %2d  %s\n", f, text
    }

    if (order != "") {
        ranks = split(order, ranked, " ")
        for (r = 1; r <= ranks; ++r) rank[ranked[r]] = r
        print ""
        print "Includes that run up against the order " order
        up = 0
        for (l = 1; l <= lines; ++l) {
            split(line[l], part, " ")
            if ((part[1] in rank) && (part[2] in rank) && rank[part[1]] < rank[part[2]]) {
                printf "  %s -> %s\n", part[3], part[4]
                ++up
            }
        }
        for (i = 1; i <= n; ++i) if (!(name[i] in rank)) printf "  (%s is not in the order)\n", name[i]
        printf "%d includes run up.\n", up
    }
}'
