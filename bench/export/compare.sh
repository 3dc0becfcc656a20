#!/usr/bin/env bash
# Measures tarvelo-export against its goals and prints the ratios:
#   - with -j 1 on a collection of 2,000 generated files, against the floor of only reading the
#     same files and writing the same PNG files with the export's own encoder on one thread,
#     from pels decoded before its clock starts (export_floor; <= 1.2x);
#   - on every CPU, against one Pillow process, both on the collection's Windows files (>= 15x
#     faster), and against ImageMagick's convert run once per file over the whole collection
#     (>= 30x faster);
#   - one file, a Windows icon of seven 32-bit images (16 to 256 pels), as a whole process
#     against convert on it (>= 10x faster; the median of 31 runs each).
# Usage: bench/export/compare.sh [builddir]   (default build-bench, configured Release)
# ImageMagick and Pillow come from Debian's imagemagick and python3-pil, installed here on demand
# (with sudo when not root). Neither reads OS/2 files, so they fail on those, as quickly as they can.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
python=/usr/bin/python3
convert=/usr/bin/convert
export_tool="$build/tools/tarvelo-export/tarvelo-export"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tarvelo-export export_bench_collection export_floor >/dev/null

missing=()
[ -x "$convert" ] || missing+=(imagemagick)
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
source bench/install_missing.sh
install_missing "${missing[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/collection"
"$build/bench/export/export_bench_collection" "$tree" 2000
"$build/bench/export/export_bench_collection" --seven "$work/seven.ico"
find "$tree" -type f | sort >"$work/files"
# The Windows files (a directory of 0, then type 1 or 2) linked into a tree of their own.
"$python" - "$tree" "$work/windows" "$work/windows-files" <<'PY'
import os, sys

tree, windows, listing = sys.argv[1:4]
names = []
for root, _, files in os.walk(tree):
    for name in files:
        path = os.path.join(root, name)
        with open(path, "rb") as f:
            head = f.read(4)
        if head in (b"\0\0\1\0", b"\0\0\2\0"):
            target = os.path.join(windows, os.path.relpath(path, tree))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            os.link(path, target)
            names.append(target)
with open(listing, "w") as f:
    f.write("\n".join(sorted(names)) + "\n")
PY

now() { date +%s.%N; }
seconds() { "$python" -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
less() { "$python" -c "import sys; sys.exit(not float(sys.argv[1]) < float(sys.argv[2]))" "$1" "$2"; }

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
    if [ -z "$best" ] || less "$t" "$best"; then best=$t; fi
  done
  echo "$best"
}

export_all=$(best_of_three "$export_tool" --quiet "$tree" "$work/out/x")
export_one=$(best_of_three "$export_tool" --quiet -j 1 "$tree" "$work/out/x")
floor_best=""
decode_best=""
for _ in 1 2 3; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  read -r files images t decode < <("$build/bench/export/export_floor" "$tree" "$work/out")
  if [ -z "$floor_best" ] || less "$t" "$floor_best"; then floor_best=$t; fi
  if [ -z "$decode_best" ] || less "$decode" "$decode_best"; then decode_best=$decode; fi
done
export_windows=$(best_of_three "$export_tool" --quiet "$work/windows" "$work/out/x")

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
            if hasattr(im, "ico"):
                for i, size in enumerate(sorted(im.ico.sizes())):
                    im.ico.getimage(size).save(f"{out}/{n}-{i:02d}.png")
            else:
                im.save(f"{out}/{n}-00.png")
    except Exception:
        pass
PY
pillow_time=$(best_of_three "$python" "$work/pillow.py" "$work/windows-files" "$work/out")

# One file as a whole process: the median of 31 runs of each, interleaved, each into a fresh directory.
read -r seven_export seven_convert < <("$python" - "$export_tool" "$convert" "$work/seven.ico" "$work/one" <<'PY'
import os, shutil, statistics, sys, time

tool, convert, icon, out = sys.argv[1:5]
runs = {"export": [], "convert": []}
commands = {
    "export": [tool, "--quiet", icon, out],
    "convert": [convert, icon, os.path.join(out, "%02d.png")],
}
devnull = os.open(os.devnull, os.O_WRONLY)
for _ in range(31):
    for name, argv in commands.items():
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
        os.waitpid(pid, 0)
        runs[name].append(time.perf_counter() - start)
print(statistics.median(runs["export"]), statistics.median(runs["convert"]))
PY
)

windows_files=$(wc -l <"$work/windows-files")
"$python" - "$files" "$images" "$export_all" "$export_one" "$floor_best" "$convert_time" "$pillow_time" \
  "$export_windows" "$windows_files" "$seven_export" "$seven_convert" "$(nproc)" "$decode_best" <<'PY'
import sys

files, images = int(sys.argv[1]), int(sys.argv[2])
export_all, export_one, floor, convert, pillow, export_windows = map(float, sys.argv[3:9])
windows_files = int(sys.argv[9])
seven_export, seven_convert = map(float, sys.argv[10:12])
cpus = sys.argv[12]
decode = float(sys.argv[13])
print(f"{files} files, {images} images; seconds (best of three, convert once):")
rows = [
    (f"tarvelo-export, {cpus} threads", export_all, True),
    ("tarvelo-export -j 1", export_one, True),
    ("floor: read and write, 1 thread", floor, True),
    ("reading and decoding alone, 1 thread", decode, False),
    ("convert once per file", convert, False),
]
for name, t, rate in rows:
    print(f"  {name:40s} {t:8.3f}" + (f"   {images / t:9.0f} images/s" if rate else ""))
print(f"the {windows_files} Windows files:")
print(f"  {f'tarvelo-export, {cpus} threads':40s} {export_windows:8.3f}")
print(f"  {'Pillow, one process':40s} {pillow:8.3f}")
print("one Windows icon of seven 32-bit images, a whole process (median of 31, ms):")
print(f"  {'tarvelo-export':40s} {seven_export * 1000:8.2f}")
print(f"  {'convert':40s} {seven_convert * 1000:8.2f}")
print()
print(f"-j 1 / floor:                           {export_one / floor:7.2f}  (goal <= 1.2)")
print(f"Pillow / tarvelo-export, Windows files: {pillow / export_windows:7.1f}  (goal >= 15)")
print(f"convert / tarvelo-export, collection:   {convert / export_all:7.1f}  (goal >= 30)")
print(f"convert / tarvelo-export, one file:     {seven_convert / seven_export:7.1f}  (goal >= 10)")
PY
