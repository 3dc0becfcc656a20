#!/usr/bin/env bash
# Fuzzes the icon loader and the program reader: fuzz/run.sh <builddir> <seconds>. The build
# directory must have been configured with clang and -DTARVELO_FUZZ=ON. Writes the loader's seed
# corpus into fuzz-corpus/ and seeds the reader's, fuzz-corpus-exefile/, with the real programs
# beside the project (when they are there), runs each fuzzer that long and exits non-zero when one
# finds a crash (kept as <builddir>/fuzz/crash-*).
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
cmake --build "$build" --target iconfile_fuzz iconfile_seeds exefile_fuzz
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
corpus=fuzz-corpus
mkdir -p "$corpus"
"$build/fuzz/iconfile_seeds" "$corpus"
"$build/fuzz/iconfile_fuzz" -max_total_time="$seconds" -max_len=4194304 -timeout=10 \
  -rss_limit_mb=256 -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus"
# The real programs are read in place, as a second corpus folder that libFuzzer only reads.
programs=()
[ -d ../shared/real-files/programs ] && programs=(../shared/real-files/programs)
mkdir -p "$corpus-exefile"
"$build/fuzz/exefile_fuzz" -max_total_time="$seconds" -max_len=4194304 -timeout=10 \
  -rss_limit_mb=256 -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus-exefile" "${programs[@]}"
