#!/usr/bin/env bash
# The browser edition: installs what is missing, builds the native
# generators (build-web/native) and the page (build-web/site) with
# emscripten, then serves the page on 127.0.0.1 at a free port and says
# where to open it (Ctrl+C stops). --no-serve builds only.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
for arg in "$@"; do
  case "$arg" in
    --no-serve) serve=0 ;;
    *) echo "usage: scripts/web.sh [--no-serve]" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh

jobs=$(nproc)
mkdir -p build-web
# The generators' tables (tarv's spectral colours) come from a native build.
cmake -S . -B build-web/native -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF > build-web/native.log
cmake --build build-web/native --target tarv quarvel_font_atlas -j"$jobs"
emcmake cmake -S web -B build-web/wasm -DCMAKE_BUILD_TYPE=Release -DQUARVEL_NATIVE_BUILD="$PWD/build-web/native" \
  -DQUARVEL_SITE_DIR="$PWD/build-web/site" > build-web/wasm.log
cmake --build build-web/wasm --target quarvel model_reader -j"$jobs"
echo "The page is in build-web/site/ (static files)."
[ "$serve" = 1 ] || exit 0

exec python3 - "$PWD/build-web/site" <<'PY'
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.func.extensions_map[".wasm"] = "application/wasm"
with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
    print(f"Open http://127.0.0.1:{server.server_address[1]}/index.html (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
PY
