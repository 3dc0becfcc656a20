#!/usr/bin/env bash
# Times tarvelo-thumbnailer against gdk-pixbuf-thumbnailer, each as a whole process per
# thumbnail on the same Windows icon of seven 32-bit images, at 128 and 256 pels, and prints how
# many times faster Tarvelo is (goal >= 2).
# Usage: bench/desktop/compare.sh [builddir]   (default build-bench, configured Release)
# gdk-pixbuf-thumbnailer comes from Debian's libgdk-pixbuf2.0-bin, installed here on demand.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target thumbnailer_bench >/dev/null

if [ ! -x /usr/bin/gdk-pixbuf-thumbnailer ]; then
  echo "Installing libgdk-pixbuf2.0-bin for the comparison"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libgdk-pixbuf2.0-bin >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/desktop/thumbnailer_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$work/thumbnailer.json"

PYTHONPATH=bench /usr/bin/python3 - "$work/thumbnailer.json" <<'PY'
import sys
from medians import medians, print_medians

median = medians(sys.argv[1])
print_medians("median time per thumbnail (ms)", sorted(median.items()), 45, "8.2f")
print()
for size in (128, 256):
    ours = median[f"BM_TarveloThumbnailer/{size}/real_time"]
    theirs = median[f"BM_GdkPixbufThumbnailer/{size}/real_time"]
    print(f"gdk-pixbuf-thumbnailer / tarvelo-thumbnailer at {size}: {theirs / ours:5.2f}  (goal >= 2)")
PY
