#!/usr/bin/env bash
# tarvelo-make against ImageMagick on one 256 x 256 PNG of many colours: the time of a whole
# process making the four-size icon (tarvelo-make's 256-colour OS/2 array against convert's
# Windows icon of 40, 32, 20 and 16 pels; goal: at least 4 times as fast, interleaved runs), and
# for each size the mean squared error after reduction to 256 colours, tarvelo-make's against
# `convert -colors 256` on the same scaled image (goal: at most ImageMagick's).
# Usage: bench/make/compare.sh [builddir]   (default build-bench, configured Release)
# ImageMagick and Pillow (python3-pil) are installed here on demand; CI does not run this.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target make_bench tarvelo-make tarvelo-export >/dev/null

missing=()
[ -x /usr/bin/convert ] || missing+=(imagemagick)
/usr/bin/python3 -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
source bench/install_missing.sh
install_missing "${missing[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make="$build/tools/tarvelo-make/tarvelo-make"
export="$build/tools/tarvelo-export/tarvelo-export"

# A picture of smooth gradients, rings and fine noise: more colours at every size than 256.
/usr/bin/python3 - "$work/in.png" <<'PY'
import math, random, sys
from PIL import Image
random.seed(26)
im = Image.new("RGB", (256, 256))
im.putdata([(int(128 + 127 * math.sin(x / 19 + y / 41)), int(128 + 127 * math.sin(math.hypot(x - 128, y - 100) / 9)),
             (x * 3 + y + random.randrange(24)) % 256) for y in range(256) for x in range(256)])
im.save(sys.argv[1])
PY

"$build/bench/make/make_bench" --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json "$work/in.png" >"$work/make.json"

# The scaled images before reduction (24 bits) and after tarvelo-make's reduction, as PNG files.
"$make" --colours 24 --sizes 40,32,20,16 "$work/in.png" "$work/scaled.ico"
"$make" --sizes 40,32,20,16 "$work/in.png" "$work/reduced.ico"
"$export" "$work/scaled.ico" "$work/scaled" >/dev/null
"$export" "$work/reduced.ico" "$work/reduced" >/dev/null
for i in 00 01 02 03; do
  /usr/bin/convert "$work/scaled/$i.png" -colors 256 "$work/magick-$i.png"
done

PYTHONPATH=bench /usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
from medians import medians, print_medians

work = sys.argv[1]
median = medians(f"{work}/make.json")
print_medians("median time per icon, a whole process (ms)", sorted(median.items()), 30, "8.2f")
ratio = median["BM_ImageMagick/real_time"] / median["BM_TarveloMake/real_time"]
print(f"convert / tarvelo-make: {ratio:5.2f}  (goal >= 4)")
print()


def mse(a, b):
    pa, pb = list(a.convert("RGB").getdata()), list(b.convert("RGB").getdata())
    return sum((x - y) ** 2 for p, q in zip(pa, pb) for x, y in zip(p, q)) / (3 * len(pa))


print("mean squared error after reduction to 256 colours, per channel:")
for i, side in enumerate((40, 32, 20, 16)):
    scaled = Image.open(f"{work}/scaled/{i:02d}.png")
    colours = len(set(scaled.convert("RGB").getdata()))
    ours = mse(Image.open(f"{work}/reduced/{i:02d}.png"), scaled)
    theirs = mse(Image.open(f"{work}/magick-{i:02d}.png"), scaled)
    verdict = "met" if ours <= theirs else "NOT met"
    print(f"  {side:2d} x {side:2d} ({colours:4d} colours): tarvelo-make {ours:7.2f}, convert -colors 256 {theirs:7.2f}  ({verdict})")
PY
