# What the end-to-end runs share, sourced by each: the tools they need (the script's arguments),
# a work directory and an Xvfb display of their own, removed with the viewer when the run ends,
# and waiting for windows and for the viewer to end.
for tool in Xvfb xdotool "$@"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: the end-to-end run needs $tool (apt-get install xvfb xdotool x11-utils)"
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

# Waits for a top-level window whose title matches the pattern; prints its id.
wait_window() {
  local id
  id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "no window titled like '$1'"
  echo "$id"
}

# Picks an item of a menu of the frame $frame by mnemonics (alt+$1, then $2) and waits until the
# command given after them succeeds. A busy machine can swallow the item's key while the menu is
# still opening, so the pick is tried again, with longer pauses, after closing what opened.
menu_pick() {
  local menu=$1 item=$2 pause
  shift 2
  for pause in 0.3 1 2; do
    xdotool windowfocus --sync "$frame" 2>/dev/null || true
    xdotool key --clearmodifiers "alt+$menu"
    sleep "$pause"
    xdotool key "$item"
    for _ in $(seq 40); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
  done
  fail "alt+$menu, $item did not take effect"
}

# Waits for the viewer to end after what $1 describes, and fails unless its exit code is 0.
expect_viewer_ends() {
  local status=0
  for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$viewer" 2>/dev/null && fail "the viewer did not end after $1"
  wait "$viewer" || status=$?
  viewer=
  [ "$status" -eq 0 ] || fail "exit code $status"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"

# Presses the key on the frame $frame until its title is the one given: a busy machine may lose a
# key.
key_until_title() {
  local seen=
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$frame" 2>/dev/null || true
    xdotool key "$1"
    for _ in $(seq 20); do
      seen=$(xdotool getwindowname "$frame" 2>/dev/null || true)
      [ "$seen" = "$2" ] && return 0
      sleep 0.1
    done
  done
  fail "after $1 the title is '$seen', not '$2'"
}
