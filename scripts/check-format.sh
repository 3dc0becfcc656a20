#!/usr/bin/env bash
# Fails when clang-format (.clang-format) would change a C++ file of the project, and shows how.
# The files are those git tracks; outside a git checkout, every .cpp and .h but the build trees.
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -path './build*' -o -path ./.git -o -path ./fuzz-corpus \) -prune \
                               -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi

# Without files clang-format would wait for one on stdin.
[ ${#files[@]} -gt 0 ] || exit 0
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "clang-format would change the files above; apply it with: clang-format -i FILE..." >&2
  exit 1
fi
