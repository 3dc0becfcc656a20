#!/usr/bin/env bash
# Fuzzes the icon loader: fuzz/run.sh <builddir> <seconds>. The build directory must have been
# configured with clang and -DTARVELO_FUZZ=ON. Writes the seed corpus into fuzz-corpus/, runs the
# fuzzer that long and exits non-zero when it finds a crash (kept as <builddir>/fuzz/crash-*).
# Inputs go up to 4 MiB, and the memory limits are the loader's goal for such a file (256 MiB in
# all, no single allocation of 64 MiB or more), so that a file that amplifies memory is a finding.
# ASan's quarantine of freed blocks is kept small, so that the peak is the loader's own.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh <builddir> <seconds>" >&2
  exit 2
fi
build=$1
seconds=$2
cd "$(dirname "$0")/.."
cmake --build "$build" --target iconfile_fuzz iconfile_seeds
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
corpus=fuzz-corpus
mkdir -p "$corpus"
"$build/fuzz/iconfile_seeds" "$corpus"
"$build/fuzz/iconfile_fuzz" -max_total_time="$seconds" -max_len=4194304 -timeout=10 \
  -rss_limit_mb=256 -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus"
