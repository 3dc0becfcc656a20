#!/usr/bin/env bash
# Times gdk-pixbuf loading a 32 x 32 icon in one process, an OS/2 2.x icon through Tarvelo's
# loader module against a Windows icon of the same depth (1, 4 and 8 bits per pel) through
# gdk-pixbuf's own ico loader, and prints each ratio against its goal (at most 1.5).
# Usage: bench/modules/compare.sh [builddir]   (default build-bench, configured Release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target pixbuf_loader_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/modules/pixbuf_loader_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$work/pixbuf.json"

PYTHONPATH=bench /usr/bin/python3 - "$work/pixbuf.json" <<'PY'
import sys
from medians import medians, print_medians

median = medians(sys.argv[1])
print_medians("median time per load (us)", sorted(median.items()), 40, "8.2f")
print()
for depth in (1, 4, 8):
    ours = median[f"BM_Os2IconThroughModule/{depth}"]
    theirs = median[f"BM_WindowsIconThroughIcoLoader/{depth}"]
    print(f"OS/2 icon through the module / Windows icon through ico, {depth} bpp: {ours / theirs:5.2f}  (goal <= 1.5)")
PY
