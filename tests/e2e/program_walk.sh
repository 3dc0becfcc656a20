#!/usr/bin/env bash
# A collector's path through a DLL of icons on a real X server: start the viewer with the DLL on
# the command line, see the title name its first icon resource, walk its icons with Page Down into
# the next file of the directory and back with Page Up, then close the window.
set -euo pipefail
tarvelo=$(realpath "$1")
helper=$(realpath "$2")

source "$(dirname "$0")/x_session.sh"

"$helper" program "$work"
(cd "$work" && exec "$tarvelo" ICONS.DLL) &
viewer=$!
frame=$(wait_window '^Tarvelo - ICONS\.DLL, icon 100 \(1 of 3\) \[OS/2 2\.x format\]$')

key_until_title Next "Tarvelo - ICONS.DLL, icon 101 (2 of 3) [OS/2 2.x format]"
key_until_title Next "Tarvelo - ICONS.DLL, icon 102 (3 of 3) [OS/2 2.x format]"
key_until_title Next "Tarvelo - z.ico [Windows 3.x format]"
key_until_title Prior "Tarvelo - ICONS.DLL, icon 102 (3 of 3) [OS/2 2.x format]"

"$helper" close "$frame"
expect_viewer_ends "its window was closed"
echo "PASSED: walked the DLL's three icons into the next file and back, ended with 0"
