#!/usr/bin/env bash
# The real binary's options with no display to open: --help and --version print and end with 0,
# a bad option ends with 2 and the usage on stderr. Qt's xcb platform would fail without a display,
# so a pass shows that the window system was never started.
set -uo pipefail
tarvelo=$1
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$tarvelo" "$@"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

out=$(run --help 2>/dev/null) || fail "--help exits with $?"
[[ $out == "usage: tarvelo [FILE...]"* ]] || fail "--help prints: $out"
out=$(run --version 2>/dev/null) || fail "--version exits with $?"
[[ $out =~ ^tarvelo\ [0-9]+\.[0-9]+ ]] || fail "--version prints: $out"
for option in --help --version; do
  run "$option" >/dev/full 2>/dev/null && fail "$option exits with 0 when stdout cannot be written"
done
err=$(run --bogus 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "a bad option exits with $status"
[[ $err == *"usage: tarvelo [FILE...]"* ]] || fail "a bad option prints on stderr: $err"
echo "PASSED: --help, --version and a bad option, without a display"
