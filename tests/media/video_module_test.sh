#!/usr/bin/env bash
# FFmpeg's libraries are loaded only when a clip is recorded: the program
# and quarvel-render start without them (the dynamic loader's own account,
# LD_DEBUG=files, of every file it maps), and a clip loads media's video
# module from beside the executables' folder, which brings them.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# The files the loader mapped while running "$@".
loaded() { LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" > /dev/null 2>&1 || true; cat "$work"/ld.* | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u; rm -f "$work"/ld.*; }

program=$(loaded env -u DISPLAY -u WAYLAND_DISPLAY "$bin/QUARVEL-SR" --version)
grep -q libtarv <<< "$program" || { echo "the loader's account of QUARVEL-SR names no libtarv: the check sees nothing"; fail=1; }
if grep -E 'libav|libsw|quarvel-video' <<< "$program"; then echo "QUARVEL-SR starts with FFmpeg's libraries"; fail=1; fi

still=$(loaded "$bin/quarvel-render" --size 64x48 -o "$work/still.png")
[ -s "$work/still.png" ] || { echo "quarvel-render wrote no picture"; fail=1; }
if grep -E 'libav|libsw|quarvel-video' <<< "$still"; then echo "quarvel-render loads FFmpeg for a picture"; fail=1; fi

clip=$(loaded "$bin/quarvel-render" --size 64x48 --frames 2 --video "$work/clip.mp4")
[ -s "$work/clip.mp4" ] || { echo "quarvel-render recorded no clip"; fail=1; }
module=$(grep 'libquarvel-video.so' <<< "$clip" || true)
case "$(realpath -m "$module")" in
  "$(realpath -m "$bin/../lib")"/*) ;;
  *) echo "the clip's module came from '$module', not from the libraries beside $bin"; fail=1 ;;
esac
grep -q 'libavcodec' <<< "$clip" || { echo "a clip loaded no libavcodec"; fail=1; }

[ $fail -eq 0 ] || exit 1
echo "FFmpeg is loaded for clips only"
