#!/usr/bin/env bash
# A person's second path on a real X server: start the viewer with a file on the command line, see
# the title name it, choose View > Black and see the image's transparent corners turn black, then
# File > Exit, which ends the program with 0 and keeps the choice for the next start.
set -euo pipefail
tarvelo=$(realpath "$1")
helper=$(realpath "$2")

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: the end-to-end run needs $tool (apt-get install xvfb xdotool)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb=
viewer=
cleanup() {
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

wait_window() {
  local id
  id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "no window titled like '$1'"
  echo "$id"
}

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
export XDG_CONFIG_HOME="$work/config"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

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

xdotool windowfocus --sync "$frame"
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key b
wait_pel "$frame" $((x0 - 8)) $((y0 - 8)) 000000 "a corner over the black backdrop"
wait_pel "$frame" $((x1 + 8)) $((y1 + 8)) 000000 "the opposite corner over the black backdrop"
wait_pel "$frame" $((x0 + 16)) $((y0 + 16)) FF0000 "the inside stays red"

xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
status=0
for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "the viewer did not end after File > Exit"
wait "$viewer" || status=$?
viewer=
[ "$status" -eq 0 ] || fail "exit code $status"
grep -qx 'backdrop=black' "$XDG_CONFIG_HOME/tarvelo/settings" || fail "the backdrop was not kept"
echo "PASSED: started with corners.ico, showed it over black, ended from File > Exit with 0"
