#!/usr/bin/env bash
# Pictures of QUARVEL-SR for people to look at (not a test): the main window,
# each control dialog, the help window and the product information, opened
# from the menu with the keyboard as a person would, in a private X server.
# Usage: tests/program/screenshots.sh [build-dir]   (default: build)
# The PNGs go to <build-dir>/shots/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
binary="$build/bin/QUARVEL-SR"
[ -x "$binary" ] || { echo "no $binary: build first" >&2; exit 1; }
mkdir -p "$build/shots"

if [ -z "${QUARVEL_SHOTS_INNER:-}" ]; then
  exec env QUARVEL_SHOTS_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build"
fi

shots="$build/shots"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# From a folder of its own: the data comes from the staged share/quarvel-sr.
(cd "$work" && exec "$binary") >"$work/output.txt" 2>&1 &
pid=$!

# The largest visible window with exactly this title.
window() {
  local id best="" area=0 w h
  for id in $(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    w=$WIDTH h=$HEIGHT
    if [ $((w * h)) -gt $area ]; then area=$((w * h)); best=$id; fi
  done
  [ -n "$best" ] || { echo "no window \"$1\"" >&2; cat "$work/output.txt" >&2; exit 1; }
  echo "$best"
}
shoot() { import -window "$1" "$shots/$2.png"; echo "$shots/$2.png"; }
menu() { # focus the main window, then the menu's mnemonic and the item's
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.3
  xdotool key "$2"
}

main=$(window "Quarvel - SR")
xdotool mousemove --window "$main" 320 240
sleep 1.5
shoot "$main" main

menu c t; shoot "$(window "Translation Control")" translation
menu c r; shoot "$(window "Rotation Control")" rotation
menu c i; shoot "$(window "Time Control")" time
menu c s; shoot "$(window "Speed Control")" speed
menu h g; sleep 1; shoot "$(window "Help for Quarvel - SR")" help
menu h p; info=$(window "Product Information"); sleep 0.5; shoot "$info" product-information
# Enter presses its default button, OK, which ends it.
xdotool windowfocus --sync "$info" key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name "^Product Information\$" >/dev/null || break; sleep 0.1; done
import -window root "$shots/screen.png"; echo "$shots/screen.png"
