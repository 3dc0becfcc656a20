#!/usr/bin/env bash
# Builds Tarvelo and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
build=${TARVELO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tarvelo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the window on (DISPLAY is not set); run it on a desktop, or under xvfb-run ./run.sh" >&2
  exit 1
fi
exec "$build/app/tarvelo"
