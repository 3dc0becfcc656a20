#!/usr/bin/env bash
# Fuzzes every fuzz target of the project: fuzz/run.sh <builddir> <seconds>, the seconds shared
# equally between the targets. fuzz/run.sh <builddir> --findings runs each target once over the
# inputs kept in tests/fuzz-findings/<name>/ (what earlier runs found), with the same limits, and
# does nothing else. The build directory must have been configured with clang and -DTARVELO_FUZZ=ON.
#
# Each target fuzzes its corpus in fuzz-corpus/<name>/, which its seed writer, when it has one,
# fills first; it also reads its findings and the folders its line names, which libFuzzer only
# reads. A crash is kept as <builddir>/fuzz/crash-* and fails the run: keep the file in
# tests/fuzz-findings/<name>/ once it is fixed, and the tests decode it from then on.
#
# Inputs go up to 4 MiB, and the memory limits are the decoder's budget for such a file (256 MiB
# in all, no single allocation of 64 MiB or more), so that a file that amplifies memory is a
# finding. ASan's quarantine of freed blocks is kept small, so that the peak is the target's own.
set -euo pipefail

# A line for each target: its name (the program is <name>_fuzz), the program that writes its seed
# corpus ("-" for none), and folders of more inputs, from the project's folder (skipped when
# missing).
targets=(
  "iconfile iconfile_seeds"
  "pngentry pngentry_seeds"
  "exefile - ../shared/real-files/programs"
  "plainpng plainpng_seeds"
)
limits=(-max_len=4194304 -timeout=10 -rss_limit_mb=256 -malloc_limit_mb=64)

if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh <builddir> <seconds>|--findings" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
status=0

if [ "$2" = --findings ]; then
  for line in "${targets[@]}"; do
    read -r name _ <<<"$line"
    findings=(tests/fuzz-findings/"$name"/*)
    [ -e "${findings[0]}" ] || continue
    "$build/fuzz/${name}_fuzz" "${limits[@]}" "${findings[@]}" || status=1
  done
  exit $status
fi

share=$(($2 / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1
programs=()
for line in "${targets[@]}"; do
  read -r name writer _ <<<"$line"
  programs+=("${name}_fuzz")
  [ "$writer" = - ] || programs+=("$writer")
done
cmake --build "$build" --target "${programs[@]}"
for line in "${targets[@]}"; do
  read -r name writer extra <<<"$line"
  corpus=fuzz-corpus/$name
  mkdir -p "$corpus"
  [ "$writer" = - ] || "$build/fuzz/$writer" "$corpus"
  folders=("$corpus")
  for folder in tests/fuzz-findings/"$name" $extra; do
    [ -d "$folder" ] && folders+=("$folder")
  done
  echo "fuzz/run.sh: $name for ${share} s" >&2
  "$build/fuzz/${name}_fuzz" -max_total_time="$share" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/" "${folders[@]}" || status=1
done
exit $status
