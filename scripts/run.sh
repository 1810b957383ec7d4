#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quarvel - SR on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF
cmake --build build-run -j"$(nproc)" --target QUARVEL-SR
exec build-run/bin/QUARVEL-SR "$@"
