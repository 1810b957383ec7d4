#!/usr/bin/env bash
# Makes the .deb from the build tree's binaries into OUT, as the build's
# `package` target does, and leaves exactly one package there.
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"; echo "cpack failed"; exit 1
fi
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in $out: ${debs[*]}"; exit 1; }
rm -rf "$out/_CPack_Packages"
echo "made ${debs[0]}"
