#!/usr/bin/env bash
# Installs what is missing, builds Quarvel - SR in Release and makes its
# Debian package, build-package/quarvel-sr_<version>_<arch>.deb. Install it
# with: sudo apt install ./build-package/quarvel-sr_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=build-package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/quarvel-sr_*.deb
cmake --build "$dir" --target package
deb=$(echo "$dir"/quarvel-sr_*.deb)
[ -f "$deb" ] || { echo "no package was made" >&2; exit 1; }
echo "Package: $deb"
