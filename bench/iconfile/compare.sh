#!/usr/bin/env bash
# Measures the core speed goals and prints each ratio with its goal:
#   - load and compose of the uncompressed Windows icon (16, 32 and 48 at 8 bits per pel and a
#     256 x 256 32-bit bitmap) against Pillow opening and converting the same file in a loop in
#     its own process, start-up left out (Pillow / Tarvelo >= 15);
#   - a 256 x 256 blit of the raster core against a plain memory copy of the same pels (<= 1.5);
#   - load and compose of an icon holding one 256 x 256 PNG against libpng decoding that PNG
#     alone (<= 1.3);
#   - the Open dialog's refresh of 100,000 files against `ls -f | sort` (<= 1.5) and against its
#     refresh of 10,000 (<= 11), with the floors under the first, as its own benchmark prints them.
# Usage: bench/iconfile/compare.sh [builddir]   (default build-bench, configured Release)
# Pillow comes from Debian's python3-pil, installed here on demand (with sudo when not root).
# The loader and Pillow run one after the other on the same CPU (TARVELO_BENCH_CPU, by default
# the last), so that neither is moved between CPUs mid-run, and both are timed in the CPU time
# of their process, which other work on the machine does not add to: on a busy machine the
# loader's median wall time otherwise swings threefold from run to run, while Pillow's best loop
# does not.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
python=/usr/bin/python3

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target iconfile_bench iconfile_bench_files gpi_bench opendlg_refresh_bench >/dev/null

if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "Installing python3-pil for the comparison"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends python3-pil >/dev/null
fi

pin=(taskset -c "${TARVELO_BENCH_CPU:-$(($(nproc) - 1))}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/iconfile/iconfile_bench_files" "$work"

repeat=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_format=json)
"${pin[@]}" "$build/bench/iconfile/iconfile_bench" "${repeat[@]}" >"$work/iconfile.json"
"$build/bench/gpi/gpi_bench" --benchmark_filter='BM_MemcpyPels|BM_BlitPels/204' "${repeat[@]}" >"$work/gpi.json"
# The refresh benchmark keeps its own repetitions and prints its ratios last.
QT_QPA_PLATFORM=offscreen "$build/bench/opendlg/opendlg_refresh_bench" >"$work/refresh.txt" 2>/dev/null

# Pillow: every image of the file opened and converted to RGB, the best of several timed loops,
# in CPU time.
"${pin[@]}" "$python" - "$work/win-8bit-and-256-bitmap.ico" >"$work/pillow.txt" <<'EOF'
import sys, time, timeit
from PIL import Image

path = sys.argv[1]

def load():
    with Image.open(path) as im:
        for size in sorted(im.ico.sizes()):
            im.ico.getimage(size).convert("RGB")

load()
number = 50
best = min(timeit.repeat(load, number=number, repeat=7, timer=time.process_time)) / number
print(best * 1e9)
EOF

PYTHONPATH=bench "$python" - "$work" <<'EOF'
import sys
from medians import medians, print_medians

work = sys.argv[1]
icon = medians(f"{work}/iconfile.json", "cpu_time")
gpi = medians(f"{work}/gpi.json")
pillow = float(open(f"{work}/pillow.txt").read())

rows = sorted(icon.items()) + sorted(gpi.items()) + [("Pillow, win-8bit-and-256-bitmap.ico", pillow)]
print_medians("median times (ns; the loader's and Pillow's in CPU time)", rows, 40, "12.0f")
print()
blit = gpi["BM_BlitPels/204"] / gpi["BM_MemcpyPels"]
pil = pillow / icon["BM_LoadWinIcon8BitAnd256Bitmap"]
png = icon["BM_LoadWinIcon256PngOnly"] / icon["BM_LibpngDecode256"]
print(f"{'Pillow / load and compose (bitmaps):':40s} {pil:6.2f}  (goal >= 15)")
print(f"{'blit 256x256 / memcpy:':40s} {blit:6.2f}  (goal <= 1.5)")
print(f"{'load and compose (PNG) / libpng alone:':40s} {png:6.2f}  (goal <= 1.3)")
EOF
sed -n '/^medians of/,$p' "$work/refresh.txt" | tail -n +2
