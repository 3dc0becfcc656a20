#!/usr/bin/env bash
# A person's second path on a real X server: start the viewer with a file on the command line, see
# the title name it, choose View > Black and see the image's transparent corners turn black, then
# File > Exit, which ends the program with 0 and keeps the choice for the next start.
set -euo pipefail
tarvelo=$(realpath "$1")
helper=$(realpath "$2")

source "$(dirname "$0")/x_session.sh"

# Waits until the pel at x, y of the window shows the colour.
wait_pel() {
  local seen=
  for _ in $(seq 50); do
    seen=$("$helper" pel "$1" "$2" "$3" || true)
    [ "$seen" = "$4" ] && return 0
    sleep 0.1
  done
  fail "the pel at $2,$3 is '$seen', not $4 ($5)"
}

"$helper" corners "$work/corners.ico"

mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$tarvelo" ../corners.ico) &
viewer=$!
frame=$(wait_window '^Tarvelo - corners\.ico \[Windows 3\.x format\]$')

# The red inside of the image, then a pel of its transparent border, 8 pels out from the red.
box=
for _ in $(seq 50); do box=$("$helper" find "$frame" FF0000 || true); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "the image's red inside is not on the screen"
read -r x0 y0 x1 y1 <<<"$box"
[ $((x1 - x0)) -eq 31 ] && [ $((y1 - y0)) -eq 31 ] || fail "the red inside is not 32 by 32 pels: $box"
wait_pel "$frame" $((x0 - 8)) $((y0 - 8)) FFFFFF "a corner over the white backdrop"

pel_is() { [ "$("$helper" pel "$frame" "$1" "$2")" = "$3" ]; }
menu_pick v b pel_is $((x0 - 8)) $((y0 - 8)) 000000
wait_pel "$frame" $((x0 - 8)) $((y0 - 8)) 000000 "a corner over the black backdrop"
wait_pel "$frame" $((x1 + 8)) $((y1 + 8)) 000000 "the opposite corner over the black backdrop"
wait_pel "$frame" $((x0 + 16)) $((y0 + 16)) FF0000 "the inside stays red"

viewer_gone() { ! kill -0 "$viewer" 2>/dev/null; }
menu_pick f x viewer_gone
expect_viewer_ends "File > Exit"
grep -qx 'backdrop=black' "$XDG_CONFIG_HOME/tarvelo/settings" || fail "the backdrop was not kept"
echo "PASSED: started with corners.ico, showed it over black, ended from File > Exit with 0"
