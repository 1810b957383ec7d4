#!/usr/bin/env bash
# Makes docs/lattice-passing.gif, the README's animation: the lattice passing
# the observer at 0.5 c, seen from beside the grass, 45 units away, from
# local time -30 until it has gone at 165. Drawn by the build's
# quarvel-render (build it first, or name another one in QUARVEL_RENDER) and
# put together by ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
render=${QUARVEL_RENDER:-build/bin/quarvel-render}
[ -x "$render" ] || { echo "no $render: build first (see README.md)" >&2; exit 1; }
command -v convert > /dev/null || { echo "convert not found: run scripts/install-deps.sh" >&2; exit 1; }

target=docs/lattice-passing.gif
frames=$(mktemp -d)
trap 'rm -rf "$frames" "$target.tmp"' EXIT
# Looking along +x (the view turned by -90 degrees about y), the motion
# along z crosses the picture from right to left.
"$render" --speed 0.5 --pos=-45,-12.5,0 --angle -90 --time -30 --step 5 --frames 40 \
          --size 320x240 -o "$frames/frame.png" > /dev/null
# 80 ms a picture, and a pause on the empty grass before it starts again.
convert -delay 8 "$frames"/frame-*.png -delay 100 "$frames/frame-0039.png" -loop 0 \
        -layers Optimize "GIF:$target.tmp"
mv -f "$target.tmp" "$target"
echo "wrote $target ($(stat -c %s "$target") bytes)"
