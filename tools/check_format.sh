#!/usr/bin/env bash
# Fails when a C++ file of the source tree is not laid out as .clang-format says,
# naming each file and line; `clang-format -i FILE` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build\* -prune -o -path '*/node_modules' -prune -o \
                                 \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "check_format.sh: no C++ files found" >&2; exit 1; }
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format.sh: the files above are not formatted; run clang-format -i on them." >&2
  exit 1
fi
echo "check_format.sh: ${#files[@]} files formatted as .clang-format says"
