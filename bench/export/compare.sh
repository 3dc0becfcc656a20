#!/usr/bin/env bash
# Measures tarvelo-export on a collection of 2,000 generated icon and pointer files against its
# goals and prints the ratios:
#   - against ImageMagick's convert run once per file, one after the other (>= 30x faster);
#   - against one Pillow process that converts every file (>= 10x faster);
#   - with -j 1, against the floor of only reading the same files and writing the same PNG
#     files with libpng at the same settings on one thread, from pels decoded before its clock
#     starts (export_floor; <= 1.2x).
# Usage: bench/export/compare.sh [builddir]   (default build-bench, configured Release)
# ImageMagick and Pillow come from Debian's imagemagick and python3-pil, installed here on demand
# (with sudo when not root). Neither reads OS/2 files, so they fail on those, as quickly as they can.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
python=/usr/bin/python3
convert=/usr/bin/convert

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tarvelo-export export_bench_collection export_floor >/dev/null

missing=()
[ -x "$convert" ] || missing+=(imagemagick)
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]} for the comparison"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/collection"
"$build/bench/export/export_bench_collection" "$tree" 2000
find "$tree" -type f | sort >"$work/files"

now() { date +%s.%N; }
seconds() { "$python" -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }

# The best of three runs, each into a fresh directory.
best_of_three() {
  local best="" start end t
  for _ in 1 2 3; do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    t=$(seconds "$start" "$end")
    if [ -z "$best" ] || "$python" -c "import sys; sys.exit(not float(sys.argv[1]) < float(sys.argv[2]))" "$t" "$best"; then
      best=$t
    fi
  done
  echo "$best"
}

export_all=$(best_of_three "$build/tools/tarvelo-export/tarvelo-export" --quiet "$tree" "$work/out/x")
export_one=$(best_of_three "$build/tools/tarvelo-export/tarvelo-export" --quiet -j 1 "$tree" "$work/out/x")
floor_best=""
for _ in 1 2 3; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  read -r files images t < <("$build/bench/export/export_floor" "$tree" "$work/out")
  if [ -z "$floor_best" ] || "$python" -c "import sys; sys.exit(not float(sys.argv[1]) < float(sys.argv[2]))" "$t" "$floor_best"; then
    floor_best=$t
  fi
done

convert_each() {
  local n=0
  while read -r f; do
    "$convert" "$f" "$work/out/$n-%02d.png" 2>/dev/null || true
    n=$((n + 1))
  done <"$work/files"
}
rm -rf "$work/out" && mkdir -p "$work/out"
start=$(now)
convert_each
convert_time=$(seconds "$start" "$(now)")

cat >"$work/pillow.py" <<'PY'
import sys
from PIL import Image

files, out = sys.argv[1], sys.argv[2]
for n, path in enumerate(open(files).read().split("\n")):
    if not path:
        continue
    try:
        with Image.open(path) as im:
            for i, size in enumerate(sorted(im.ico.sizes())):
                im.ico.getimage(size).save(f"{out}/{n}-{i:02d}.png")
    except Exception:
        pass
PY
pillow_time=$(best_of_three "$python" "$work/pillow.py" "$work/files" "$work/out")

"$python" - "$files" "$images" "$export_all" "$export_one" "$floor_best" "$convert_time" "$pillow_time" "$(nproc)" <<'PY'
import sys

files, images = int(sys.argv[1]), int(sys.argv[2])
export_all, export_one, floor, convert, pillow = map(float, sys.argv[3:8])
cpus = sys.argv[8]
print(f"{files} files, {images} images; seconds (best of three, convert once):")
rows = [
    (f"tarvelo-export, {cpus} threads", export_all, True),
    ("tarvelo-export -j 1", export_one, True),
    ("floor: read and write, 1 thread", floor, True),
    ("convert once per file", convert, False),
    ("Pillow, one process", pillow, False),
]
for name, t, rate in rows:
    print(f"  {name:36s} {t:8.3f}" + (f"   {images / t:9.0f} images/s" if rate else ""))
print()
print(f"convert / tarvelo-export:  {convert / export_all:7.1f}  (goal >= 30)")
print(f"Pillow / tarvelo-export:   {pillow / export_all:7.1f}  (goal >= 10)")
print(f"-j 1 / floor:              {export_one / floor:7.2f}  (goal <= 1.2)")
PY
