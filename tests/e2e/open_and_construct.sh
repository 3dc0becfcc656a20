#!/usr/bin/env bash
# A person's path through the viewer on a real X server: start it among icon files, File, Open...,
# double-click a file, see the title name it, mouse button 2 on the image, close both windows.
set -euo pipefail
tarvelo=$(realpath "$1")
helper=$(realpath "$2")

source "$(dirname "$0")/x_session.sh" xprop

# Width and height of a window.
geometry() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'
}

"$helper" icons "$work"

(cd "$work" && exec "$tarvelo") &
viewer=$!

frame=$(wait_window '^Tarvelo$')
# Properties are read whole before they are matched: grep -q would leave xprop writing into a
# closed pipe, which pipefail takes for a failure.
[[ $(xprop -id "$frame" WM_NAME) == *'"Tarvelo"'* ]] || fail "frame title is not Tarvelo"
[[ $(xprop -id "$frame" _NET_WM_ICON) == *=* ]] || fail "frame carries no icon"

# File, Open... with the mnemonics of the menu bar.
menu_pick f o xdotool search --onlyvisible --name '^Open Icon/Pointer$'
dialog=$(wait_window '^Open Icon/Pointer$')

# The file list covers x 110..210 and y 20..77 of the dialog's 216 by 168 dialog units; its first
# entry is the only file here.
read -r cx cy < <(geometry "$dialog")
x=$((cx * 130 / 216))
y=$((cy * (168 - 77) / 168 + 6))
xdotool mousemove --window "$dialog" "$x" "$y" click --repeat 2 --delay 100 1
wait_window '^Tarvelo - sample\.ico \[Windows 3\.x format\]$' >/dev/null

# Mouse button 2 (X's button 3) on the image in the middle of the client.
read -r cx cy < <(geometry "$frame")
xdotool mousemove --window "$frame" $((cx / 2)) $((cy / 2 + 10)) click 3
construction=$(wait_window '^View Icon/Pointer Construction$')
"$helper" close "$construction"
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^View Icon/Pointer Construction$' >/dev/null 2>&1 || break
  sleep 0.1
done

"$helper" close "$frame"
expect_viewer_ends "its window was closed"
echo "PASSED: started, opened sample.ico, showed its construction, ended with 0"
