#!/usr/bin/env bash
# Measures the program reader's goals on the real programs beside the project and prints each
# ratio with its goal:
#   - tarvelo-export on the Windows programs (PE32, PE64, Windows 3.x NE), one process writing
#     every image of every icon and cursor group, against icoutils: `wrestool -x` of the icon and
#     cursor groups of each program, then `icotool -x` of each file it wrote (>= 20x faster; the
#     median of 21 runs each, taking turns);
#   - the compressed (EXEPACK 2) page decoder over the real programs' compressed pages, in bytes
#     of pages written per second (>= 1 GB/s);
#   - a program's thumbnail against the thumbnail of its icon saved as a file, an LX DLL and a PE
#     program (<= 1.2).
# Usage: bench/exefile/compare.sh [builddir]   (default build-bench, configured Release)
# icoutils comes from Debian's icoutils, installed here on demand (with sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
programs=../shared/real-files/programs

if [ ! -d "$programs" ]; then
  echo "no real programs at $programs" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tarvelo-export exefile_exepack_bench exefile_thumbnail_bench >/dev/null

source bench/install_missing.sh
if [ ! -x /usr/bin/wrestool ] || [ ! -x /usr/bin/icotool ]; then install_missing icoutils; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/exefile/exefile_exepack_bench" --benchmark_repetitions=9 --benchmark_format=json >"$work/exepack.json"
"$build/bench/exefile/exefile_thumbnail_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$work/thumbnail.json"

PYTHONPATH=bench /usr/bin/python3 - "$build/tools/tarvelo-export/tarvelo-export" "$programs" "$work" <<'PY'
import glob, json, os, statistics, subprocess, sys, time
from medians import medians, print_medians

tool, programs, work = sys.argv[1:4]
windows = [os.path.join(programs, name) for name in ("mozilla__signed_win.exe", "wine__hh.exe", "win31__RESOURC2.EXE")]


def run(args):
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def tarvelo(out):
    run([tool, "-q"] + windows + [out])


def icoutils(out):
    for program in windows:
        folder = os.path.join(out, os.path.basename(program))
        os.makedirs(folder)
        for kind in ("14", "12"):
            run(["wrestool", "-x", "-t" + kind, "-o", folder, program])
        for extracted in sorted(glob.glob(folder + "/*.ico") + glob.glob(folder + "/*.cur")):
            run(["icotool", "-x", "-o", folder, extracted])


times = {"tarvelo-export": [], "wrestool + icotool": []}
for i in range(21):
    for name, convert in (("tarvelo-export", tarvelo), ("wrestool + icotool", icoutils)):
        out = os.path.join(work, f"{name.split()[0]}-{i}")
        start = time.perf_counter()
        convert(out)
        times[name].append(time.perf_counter() - start)
median = {name: statistics.median(ts) * 1000 for name, ts in times.items()}
print_medians("the Windows programs, every icon and cursor image (ms)", sorted(median.items()), 30, "8.2f")
print(f"wrestool + icotool / tarvelo-export: {median['wrestool + icotool'] / median['tarvelo-export']:5.1f}  (goal >= 20)")
print()

with open(os.path.join(work, "exepack.json")) as f:
    exepack = {b["run_name"]: b["bytes_per_second"] for b in json.load(f)["benchmarks"] if b.get("aggregate_name") == "median"}
for name, rate in sorted(exepack.items()):
    print(f"{name}: {rate / 1e9:5.2f} GB/s  (goal >= 1)")
print()

thumbnail = medians(os.path.join(work, "thumbnail.json"))
print_medians("median time per thumbnail at 128 (ms)", sorted(thumbnail.items()), 40, "8.2f")
for kind in ("Lx", "Pe"):
    ratio = thumbnail[f"BM_Thumbnail_{kind}Program/real_time"] / thumbnail[f"BM_Thumbnail_{kind}Icon/real_time"]
    print(f"{kind.upper()} program / its icon as a file: {ratio:5.2f}  (goal <= 1.2)")
PY
