#!/usr/bin/env bash
# The real program's memory over many File > Open Scene..., as a person does
# it: the file dialog, a scene that is refused, its error box dismissed.
# What the in-process soaks cannot see: Qt's own caches behind the real
# dialogs and boxes (the recording back end has none).
#
#   bench/soak/open_scene_x_soak.sh BUILD [OPENS] [EVERY]
#
# BUILD is a build folder (its bin/QUARVEL-SR and share/quarvel-sr are used);
# prints the resident size every EVERY opens and the KiB per open between
# the first print and the last. Needs Xvfb and xdotool; by hand only (it
# types at a person's pace, about a second an open).
set -euo pipefail
build=$(cd "$1" && pwd)
opens=${2:-200}
every=${3:-25}
work=$(mktemp -d)
trap 'kill ${program:-} ${server:-} 2>/dev/null || true; rm -rf "$work"' EXIT
# A scene the program refuses (an unknown version), so that every open ends in its box.
printf '{"version": 99}\n' > "$work/refused.qsr"
display=":$((RANDOM % 400 + 600))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
server=$!
sleep 1
export DISPLAY=$display XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Quarvel - SR"
# No welcome card: the soak is about the dialogs.
printf '[welcome]\ndismissed=1\n' > "$XDG_CONFIG_HOME/Quarvel - SR/Quarvel - SR.conf"
cd "$build/share/quarvel-sr" 2>/dev/null || cd "$build"
"$build/bin/QUARVEL-SR" > "$work/program.log" 2>&1 &
program=$!
main=""
for _ in $(seq 1 200); do
  main=$(xdotool search --onlyvisible --name '^Quarvel - SR$' 2>/dev/null | head -1 || true)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "no main window"; exit 1; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$program/status"; }
# The one shown window named $1 other than the main window, waiting up to 10 s.
shown() {
  for _ in $(seq 1 500); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v "^$main$" | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.02
  done
  return 1
}
gone() {
  for _ in $(seq 1 500); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v "^$main$" | grep -q . || return 0
    sleep 0.02
  done
  return 1
}
first="" firstAt=0 last="" lastAt=0
for i in $(seq 1 "$opens"); do
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --clearmodifiers alt+f; sleep 0.1; xdotool key e
  dialog=$(shown '^Open Scene$') || { echo "no file dialog at open $i"; exit 1; }
  sleep 0.3
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 5 "$work/refused.qsr"; sleep 0.2
  for _ in 1 2 3 4 5; do
    xdotool key Return; sleep 0.3
    xdotool search --onlyvisible --name '^Quarvel - SR$' 2>/dev/null | grep -v "^$main$" | grep -q . && break
  done
  # A loaded machine may lose a key to the file name's completer: that open
  # is given up (Escape closes what is up) and the next one goes on.
  box=$(shown '^Quarvel - SR$') || { echo "open $i lost a key, given up"; xdotool key Escape; sleep 0.5; continue; }
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  gone '^Quarvel - SR$' || { echo "the box stays at open $i"; exit 1; }
  if [ $((i % every)) = 0 ]; then
    now=$(rss)
    echo "open $i: resident $now KiB"
    [ -z "$first" ] && { first=$now; firstAt=$i; }
    last=$now lastAt=$i
  fi
done
if [ "$lastAt" -gt "$firstAt" ]; then
  echo "KiB per open from open $firstAt to $lastAt: $(( (last - first) / (lastAt - firstAt) ))"
fi
