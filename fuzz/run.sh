#!/usr/bin/env bash
# Fuzzes the icon loader: fuzz/run.sh <builddir> <seconds>. The build directory must have been
# configured with clang and -DTARVELO_FUZZ=ON. Writes the seed corpus into fuzz-corpus/, runs the
# fuzzer that long and exits non-zero when it finds a crash (kept as <builddir>/fuzz/crash-*).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh <builddir> <seconds>" >&2
  exit 2
fi
build=$1
seconds=$2
cd "$(dirname "$0")/.."
cmake --build "$build" --target iconfile_fuzz iconfile_seeds
corpus=fuzz-corpus
mkdir -p "$corpus"
"$build/fuzz/iconfile_seeds" "$corpus"
"$build/fuzz/iconfile_fuzz" -max_total_time="$seconds" -max_len=32768 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus"
