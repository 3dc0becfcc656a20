#!/usr/bin/env bash
# What a screen reader sees: the viewer on a real X server with the desktop's accessibility bus
# (AT-SPI), read as Orca reads it by screen_reader.py. Skipped (77) where AT-SPI cannot start.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
tarvelo=$(realpath "$1")
icon=$(realpath "$2")

source "$here/x_session.sh" dbus-run-session

python=/usr/bin/python3
if ! "$python" -c "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi" 2>/dev/null; then
  echo "SKIPPED: the screen reader run needs python3-gi and gir1.2-atspi-2.0"
  exit 77
fi
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIPPED: the screen reader run needs at-spi2-core"; exit 77; }

mkdir "$work/icons"
cp "$icon" "$work/icons/tarvelo.ico"
cd "$work/icons"
# A session bus of its own, on which the accessibility bus starts when the reader asks for it.
status=0
dbus-run-session -- "$python" "$here/screen_reader.py" "$tarvelo" tarvelo.ico \
  2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || { grep -v -e '^dbus-daemon' -e 'SpiRegistry' "$work/stderr" >&2 || true; }
exit "$status"
