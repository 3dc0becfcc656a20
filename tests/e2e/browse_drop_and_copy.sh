#!/usr/bin/env bash
# Browsing on a real X server: start the viewer with a file, go through its directory with Page
# Down and Page Up past a damaged file, copy the image and paste it back from the X clipboard as a
# PNG with transparency (xclip), then drop two files on the window as a file manager does (XDND)
# and walk them.
set -euo pipefail
tarvelo=$(realpath "$1")
helper=$(realpath "$2")

source "$(dirname "$0")/x_session.sh" xclip
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "SKIPPED: the end-to-end run needs python3-pil"
  exit 77
fi

# Waits until the frame's title is the one given.
wait_title() {
  local seen=
  for _ in $(seq 50); do
    seen=$(xdotool getwindowname "$frame" 2>/dev/null || true)
    [ "$seen" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the title is '$seen', not '$1' ($2)"
}
mkdir "$work/icons"
"$helper" corners "$work/icons/a.ico"
echo "not an icon" >"$work/icons/b.ico"
"$helper" icons "$work/icons"
mv "$work/icons/sample.ico" "$work/icons/c.ico"

(cd "$work/icons" && exec "$tarvelo" a.ico) &
viewer=$!
frame=$(wait_window '^Tarvelo - a\.ico \[Windows 3\.x format\]$')
key_until_title Next "Tarvelo - c.ico [Windows 3.x format]"
xdotool search --onlyvisible --name '^Tarvelo$' >/dev/null 2>&1 && fail "the damaged file got a message box"
key_until_title Prior "Tarvelo - a.ico [Windows 3.x format]"

# The red image with its transparent border, as another program pastes it.
pasted=
for _ in 1 2 3; do
  xdotool windowfocus --sync "$frame" 2>/dev/null || true
  xdotool key ctrl+c
  sleep 0.3
  xclip -selection clipboard -t image/png -o >"$work/pasted.png" 2>/dev/null || true
  pasted=$("$python" -c '
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGBA")
print(image.size, image.getpixel((0, 0)), image.getpixel((32, 32)))' "$work/pasted.png" 2>/dev/null || true)
  [ -n "$pasted" ] && break
done
# A transparent pel's colour is nobody's business.
[[ $pasted == "(64, 64) ("*", 0) (255, 0, 0, 255)" ]] || fail "the clipboard holds: ${pasted:-no PNG}"

eval "$(xdotool getwindowgeometry --shell "$frame")"
"$helper" drop "$frame" $((WIDTH / 2)) $((HEIGHT / 2)) "file://$work/icons/c.ico" "file://$work/icons/a.ico" ||
  fail "the window did not take the drop"
wait_title "Tarvelo - c.ico [Windows 3.x format]" "the first file dropped"
key_until_title Next "Tarvelo - a.ico [Windows 3.x format]"

"$helper" close "$frame"
expect_viewer_ends "closing the window"
echo "PASSED: Page Down and Page Up past a damaged file, Copy pasted back as a PNG with alpha, a drop of two files"
