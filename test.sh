#!/usr/bin/env bash
# Builds Tarvelo and runs every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
build=${TARVELO_BUILD_DIR:-build}
# TARVELO_WERROR=ON (as CI sets it) makes every warning an error.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_WERROR="${TARVELO_WERROR:-OFF}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
