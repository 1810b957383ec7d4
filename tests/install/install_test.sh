#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the installed
# program is complete and finds its libraries and its data from any working
# directory, as it must once a desktop entry starts it.
set -euo pipefail
build=$1
libdir=${2:-lib}  # the libraries' private folder, relative to the prefix
prefix=$(realpath "$(mktemp -d)")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null

fail=0
expect() { [ -e "$prefix/$1" ] || { echo "not installed: $1"; fail=1; }; }
expect bin/QUARVEL-SR
expect bin/quarvel-render
expect "$libdir/libtarv.so.1"
expect "$libdir/libmubo.so.1"
expect "$libdir/libquarvel-video.so"
# The libraries' headers are for developers only: not installed unless
# their component is asked for.
for h in tarv.h mubo.h; do [ ! -e "$prefix/include/$h" ] || { echo "installed without being asked: include/$h"; fail=1; }; done
dev=$(realpath "$(mktemp -d)")
cmake --install "$build" --prefix "$dev" --component Development > /dev/null
for h in tarv.h mubo.h; do [ -e "$dev/include/$h" ] || { echo "the Development component lacks include/$h"; fail=1; }; done
rm -rf "$dev"
for f in object.tex grass.tex Quarvel-SR.hlp; do expect "share/quarvel-sr/$f"; done
for f in bars-cube.obj bars-cube.mtl torus.ply train.glb; do expect "share/quarvel-sr/models/$f"; done
for f in 01-contraction-is-not-seen.lesson 01-cube-seen.qsr 08-train-and-platform.lesson 08-train-seen.qsr; do
  expect "share/quarvel-sr/lessons/$f"
done
expect share/applications/quarvel-sr.desktop
for s in 16 32 48 64 128; do expect "share/icons/hicolor/${s}x${s}/apps/quarvel-sr.png"; done
expect share/metainfo/org.quarvel.quarvel_sr.metainfo.xml
expect share/man/man1/QUARVEL-SR.1.gz
expect share/man/man1/quarvel-render.1.gz
expect share/doc/quarvel-sr/copyright
expect share/doc/quarvel-sr/changelog.gz
[ $fail -eq 0 ] || exit 1
# The desktop entry's icon is one the icon theme has (the program's windows
# carry the icon inside the program).
icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/quarvel-sr.desktop")
[ -n "$icon" ] && [ -e "$prefix/share/icons/hicolor/128x128/apps/$icon.png" ] ||
  { echo "the desktop entry's icon '$icon' is not in the installed icon theme"; exit 1; }

# The installed binaries take the installed libraries, not the build's.
for exe in QUARVEL-SR quarvel-render; do
  for lib in libtarv.so.1 libmubo.so.1; do
    where=$(ldd "$prefix/bin/$exe" | awk -v l=$lib '$1 == l {print $3}')
    where=$(realpath -m "$where")
    case "$where" in
      "$prefix/$libdir"/*) ;;
      *) echo "$exe takes $lib from '$where', not from the prefix"; exit 1 ;;
    esac
  done
done

# From another directory, both tools find the installed textures: neither
# reports a texture it could not read.
cd /
out=$(mktemp --suffix=.png)
if "$prefix/bin/quarvel-render" --texture -o "$out" 2>&1 | grep -i "cannot read"; then
  echo "quarvel-render did not find its installed textures"; exit 1
fi
rm -f "$out"
# A clip loads the installed video module (FFmpeg's half of the writer).
clip=$(mktemp -d)
LD_DEBUG=files LD_DEBUG_OUTPUT="$clip/ld" "$prefix/bin/quarvel-render" --size 64x48 --frames 2 --video "$clip/clip.mp4" > /dev/null 2>&1 ||
  { echo "the installed quarvel-render cannot record a clip"; rm -rf "$clip"; exit 1; }
module=$(cat "$clip"/ld.* | sed -n 's/.*file=\([^ ]*libquarvel-video\.so\) .*/\1/p' | head -1)
rm -rf "$clip"
case "$(realpath -m "$module")" in
  "$prefix/$libdir"/*) ;;
  *) echo "the installed quarvel-render takes its video module from '$module', not from the prefix"; exit 1 ;;
esac
if [ -n "${DISPLAY:-}" ]; then
  log=$(mktemp)
  # The program runs until it is closed; three seconds are enough for start-up.
  timeout -s TERM 3 "$prefix/bin/QUARVEL-SR" > "$log" 2>&1 || true
  if grep -i "cannot read" "$log"; then
    echo "QUARVEL-SR did not find its installed data"; rm -f "$log"; exit 1
  fi
  if grep -iE "Unable|Failed|not found" "$log"; then
    echo "QUARVEL-SR did not start from the install"; rm -f "$log"; exit 1
  fi
  rm -f "$log"
fi
echo "install complete and self-contained"
