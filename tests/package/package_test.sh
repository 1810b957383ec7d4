#!/usr/bin/env bash
# Installs the package with dpkg into a scratch root (its own dpkg database,
# never the machine's /usr), and checks that it holds every file that
# `cmake --install` installs, that its Depends name the packages of every
# library its binaries link, that its desktop entry, metadata and manual
# pages are sound, that the installed quarvel-render draws from "/" what the
# build's does, and that removing it leaves nothing behind.
set -euo pipefail
build=$(realpath "$1") out=$(realpath "$2") version=$3
deb=$(echo "$out"/*.deb)
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# --- The control fields ---------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quarvel-sr ] || bad "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || bad "package version '$(field Version)', project $version"
[ "$(field Section)" = education ] || bad "section '$(field Section)'"
depends=$(field Depends)
[ -n "$depends" ] || bad "no Depends"

# --- Install into a scratch root -------------------------------------------------
# The scratch database knows, of the machine's packages, those that Depends
# names, so dpkg checks the dependencies and their versions for real.
root=$work/root admin=$work/root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: > "$admin/available"
: > "$admin/status"
for name in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
  if dpkg-query -s "$name" > "$work/stanza" 2>/dev/null; then
    { cat "$work/stanza"; echo; } >> "$admin/status"
    arch=$(dpkg-query -W -f='${Architecture}' "$name")
    : > "$admin/info/$name.list"; : > "$admin/info/$name:$arch.list"
  fi
done
dpkg_root() {
  local as=()
  [ "$(id -u)" -eq 0 ] || as=(fakeroot)
  "${as[@]}" dpkg --root="$root" --log="$work/dpkg.log" --force-not-root "$@"
}
# Whatever the machine's dpkg configuration leaves out (say, manual pages in
# a slim image), the scratch root gets every file of the package.
if ! dpkg_root --path-include='*' -i "$deb" > "$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: dpkg -i"; exit 1
fi
[ "$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' quarvel-sr)" = installed ] || bad "not installed"

# --- Every file of `cmake --install`, and nothing else ----------------------------
DESTDIR=$work/ref cmake --install "$build" --prefix /usr > /dev/null
listing() { (cd "$1" && find . \( -path ./var -prune \) -o \( -type f -o -type l \) -print | sort); }
listing "$work/ref" > "$work/ref.list"
listing "$root" > "$work/pkg.list"
if ! diff -u "$work/ref.list" "$work/pkg.list" > "$work/list.diff"; then
  cat "$work/list.diff"; bad "the package's files differ from those of cmake --install (-: install, +: package)"
fi
if grep -q '^\./usr/include/' "$work/pkg.list"; then
  grep '^\./usr/include/' "$work/pkg.list"; bad "the package holds headers, which only developers need"
fi
while read -r f; do
  if [ -L "$work/ref/$f" ]; then
    [ "$(readlink "$work/ref/$f")" = "$(readlink "$root/$f")" ] || bad "$f points elsewhere"
  elif file -b "$work/ref/$f" | grep -q '^ELF'; then
    # Stripped in the package, so compared by what the loader sees.
    [ "$(readelf -d "$work/ref/$f" | grep -E 'NEEDED|SONAME|RUNPATH')" = \
      "$(readelf -d "$root/$f" | grep -E 'NEEDED|SONAME|RUNPATH')" ] || bad "$f links otherwise"
  else
    cmp -s "$work/ref/$f" "$root/$f" || bad "$f differs from the installed one"
  fi
done < <(grep -Fxf "$work/pkg.list" "$work/ref.list")

# --- Depends covers every library the binaries link -------------------------------
# Each library that an ELF file of the package names (NEEDED) and that the
# package does not hold itself comes from a machine package that Depends lists.
dep_names=" $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "
declare -A path_of owner_of  # library file name -> its path here; path -> package
: > "$work/links"
while read -r f; do
  file -b "$root/$f" | grep -q '^ELF' || continue
  for lib in $(readelf -d "$root/$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [ -n "$(find "$root" -name "$lib" -print -quit)" ] && continue
    echo "$f $lib" >> "$work/links"
    [ -n "${path_of[$lib]+set}" ] || path_of[$lib]=$(ldd "$root/$f" | awk -v l="$lib" '$1 == l {print $3} $1 ~ "/" l "$" {print $1}')
  done
done < "$work/pkg.list"
# ldd names most libraries "name => path", the loader itself by its path alone.
# One query for all: the machine may list a file under /lib or /usr/lib.
paths=()
for p in "${path_of[@]}"; do [ -n "$p" ] && paths+=("$p" "$(realpath "$p")"); done
while IFS= read -r line; do
  owner_of[${line#*: }]=${line%%:*}
done < <(dpkg -S "${paths[@]}" 2>/dev/null || true)
while read -r f lib; do
  p=${path_of[$lib]}
  [ -n "$p" ] || { bad "$f: $lib is not found on this machine"; continue; }
  owner=${owner_of[$p]:-${owner_of[$(realpath "$p" 2>/dev/null)]:-}}
  [ -n "$owner" ] || { bad "$f: $lib ($p): no package holds it"; continue; }
  case "$dep_names" in *" $owner "*) ;; *) bad "$f links $lib of $owner, which Depends does not name" ;; esac
done < "$work/links"

# --- Desktop entry, icon, AppStream metadata, manual pages ------------------------
desktop=$root/usr/share/applications/quarvel-sr.desktop
# Hints pass: Education and Science are both main categories on purpose.
if ! report=$(desktop-file-validate "$desktop" 2>&1) || grep -v ': hint: ' <<< "$report" | grep -q .; then
  echo "$report"; bad "desktop-file-validate"
fi
exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exe" ] || bad "the desktop entry starts '$exe', which is not in usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for s in 16 32 48 64 128; do
  png=$root/usr/share/icons/hicolor/${s}x${s}/apps/$icon.png
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${s}x${s}" ] || bad "no ${s}x${s} icon '$icon'"
done
metainfo=$(echo "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" > "$work/as.log" 2>&1 || { cat "$work/as.log"; bad "appstreamcli validate"; }
grep -q "<launchable type=\"desktop-id\">quarvel-sr.desktop</launchable>" "$metainfo" || bad "metadata launches another desktop entry"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || bad "newest release in the metadata is '$newest', the project is $version"
changelog=$(zcat "$root/usr/share/doc/quarvel-sr/changelog.gz" | head -1)
[ "$changelog" = "quarvel-sr ($version) bookworm; urgency=medium" ] || bad "changelog starts '$changelog'"
for f in "$root"/usr/bin/*; do
  page=$root/usr/share/man/man1/$(basename "$f").1.gz
  [ -f "$page" ] || { bad "no manual page for $(basename "$f")"; continue; }
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2> "$work/man.err")
  if [ -s "$work/man.err" ]; then cat "$work/man.err"; bad "$page: groff warnings"; fi
  grep -A1 "^NAME" <<< "$text" | grep -qE "^ +$(basename "$f") +- " || bad "$page has no NAME line"
done

# --- The installed programs, from "/" ---------------------------------------------
cd /
for exe in QUARVEL-SR quarvel-render; do
  for lib in libtarv.so.1 libmubo.so.1; do
    where=$(ldd "$root/usr/bin/$exe" | awk -v l=$lib '$1 == l {print $3}')
    case "$(realpath -m "$where")" in
      "$root"/usr/lib/*) ;;
      *) bad "$exe takes $lib from '$where', not from the package" ;;
    esac
  done
  first=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$exe" --version | head -1)
  [ "$first" = "$exe (Quarvel - SR) $version" ] || bad "$exe --version says '$first'"
done
args=(--speed 0.6 --time -20 --texture --fog --size 320x240)
"$root/usr/bin/quarvel-render" "${args[@]}" -o "$work/installed.png" > /dev/null 2> "$work/render.err" \
  || { cat "$work/render.err"; bad "the installed quarvel-render failed"; }
if [ -s "$work/render.err" ]; then cat "$work/render.err"; bad "the installed quarvel-render warned"; fi
"$build/bin/quarvel-render" "${args[@]}" -o "$work/built.png" > /dev/null
cmp -s "$work/installed.png" "$work/built.png" || bad "the installed quarvel-render draws another picture than the build's"
colours=$(identify -format '%k' "$work/installed.png" 2>/dev/null || echo 0)
[ "$colours" -gt 100 ] || bad "the picture has only $colours colours"
# A clip, through the package's video module.
"$root/usr/bin/quarvel-render" --size 64x48 --frames 2 --video "$work/installed.mp4" > /dev/null 2> "$work/clip.err" \
  || { cat "$work/clip.err"; bad "the installed quarvel-render cannot record a clip"; }
# An installed lesson's scene finds its sample model in the installed data.
lesson=$root/usr/share/quarvel-sr/lessons/08-train-seen.qsr
"$root/usr/bin/quarvel-render" --scene "$lesson" --size 160x120 -o "$work/lesson.png" > /dev/null 2> "$work/lesson.err" \
  || { cat "$work/lesson.err"; bad "the installed quarvel-render cannot draw an installed lesson's scene"; }
"$build/bin/quarvel-render" --scene "$build/share/quarvel-sr/lessons/08-train-seen.qsr" --size 160x120 \
  -o "$work/lesson-built.png" > /dev/null
cmp -s "$work/lesson.png" "$work/lesson-built.png" || bad "an installed lesson's scene draws another picture than the build's"

# --- Removal leaves nothing behind -------------------------------------------------
dpkg_root --purge quarvel-sr > "$work/remove.log" 2>&1 || { cat "$work/remove.log"; bad "dpkg --purge"; }
left=$(cd "$root" && find . -mindepth 1 \( -path ./var -prune \) -o -print)
[ -z "$left" ] || { echo "$left"; bad "files left after removal"; }
[ -z "$(ls "$admin/info" | grep '^quarvel-sr')" ] || bad "dpkg still keeps files of the package"
dpkg-query --admindir="$admin" -W quarvel-sr > /dev/null 2>&1 && bad "dpkg still lists the package"

[ $fail -eq 0 ] || exit 1
echo "package: complete, installs, runs from /, removes cleanly"
