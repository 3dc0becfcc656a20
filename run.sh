#!/usr/bin/env bash
# Builds Tarvelo and starts the viewer with the arguments given (a file to open, or --help).
# Names are taken from the directory it is run in; TARVELO_BUILD_DIR from the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/install-deps.sh"
build=${TARVELO_BUILD_DIR:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tarvelo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the window on (DISPLAY is not set); run it on a desktop, or under xvfb-run ./run.sh" >&2
  exit 1
fi
exec "$build/app/tarvelo" "$@"
