#!/usr/bin/env python3
"""Why this exists: to show what the browser edition costs against the
desktop's drawing. In rounds, native then page then native ..., the median
animation frame of the lattice at 0.5 c (640 x 480, detail 50, each picture
finished) natively from arrays (web_frame_bench) and in Debian's headless
Chromium on ANGLE over the same llvmpipe (the page's bench=N mode), the
ratio of each round and their median; then the module's sizes and the
page's first picture (from the start of loading, fetching included).
Aims: ratio <= 1.5, wasm <= 100 KB gzipped, first picture <= 1.5 s.
Printed, never asserted.

web_bench.py BUILD_DIR [ROUNDS]
"""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import page_test  # noqa: E402 (the page tests' server and Chromium flags)


def wasm_sections(wasm):
    """The code and data sections of a wasm module, as (name, bytes)."""
    def leb(i):
        value = shift = 0
        while True:
            byte = wasm[i]
            i += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value, i
    parts, pos = [], 8
    while pos < len(wasm):
        kind = wasm[pos]
        size, start = leb(pos + 1)
        if kind in (10, 11):
            parts.append(("code" if kind == 10 else "data", wasm[start:start + size]))
        pos = start + size
    return parts


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    site = os.path.join(build, "web", "site")
    data = os.path.join(build, "share", "quarvel-sr")
    native_exe = os.path.join(build, "bench", "web", "web_frame_bench")
    server = page_test.Site(site)
    tmp = tempfile.mkdtemp(prefix="quarvel-web-bench-")
    ratios, natives, pages, firsts = [], [], [], []
    try:
        for r in range(rounds):
            native_ms, _ = map(float, subprocess.run([native_exe, "640", "480", "50", "200", data], check=True,
                                                     capture_output=True, text=True).stdout.split())
            got = page_test.run_page(os.path.join(tmp, f"profile{r}"),
                                     f"{server.base}?bare=1&speed=0.5&time=-20&detail=50&bench=200",
                                     "[document.body.dataset.frameMs, document.body.dataset.firstPicture]")
            page_ms, first = float(got[0]), float(got[1])
            firsts.append(first)
            natives.append(native_ms)
            pages.append(page_ms)
            ratios.append(page_ms / native_ms)
            print(f"round {r + 1}: native arrays {native_ms:.2f} ms, page {page_ms:.2f} ms, ratio {page_ms / native_ms:.2f}")
    finally:
        server.close()
    print(f"animation frame 640x480 d50: native {statistics.median(natives):.2f} ms, page "
          f"{statistics.median(pages):.2f} ms, median ratio {statistics.median(ratios):.2f} (aim <= 1.5)")
    wasm = open(os.path.join(site, "quarvel.wasm"), "rb").read()
    js = os.path.getsize(os.path.join(site, "quarvel.js"))
    page_js = os.path.getsize(os.path.join(site, "quarvel-page.js"))
    print(f"wasm {len(wasm) / 1024:.1f} KB, {len(gzip.compress(wasm, 9)) / 1024:.1f} KB gzipped (aim <= 100); "
          f"module JS {js / 1024:.1f} KB, page script {page_js / 1024:.1f} KB")
    # What the wasm holds, gzipped one part at a time: its code and its data
    # (the glyph atlas, the spectral tables, the texts).
    for name, part in wasm_sections(wasm):
        print(f"  {name}: {len(part) / 1024:.1f} KB, {len(gzip.compress(part, 9)) / 1024:.1f} KB gzipped")
    reader = open(os.path.join(site, "model_reader.wasm"), "rb").read()
    print(f"model reader wasm (loaded at Open Model only) {len(reader) / 1024:.1f} KB, "
          f"{len(gzip.compress(reader, 9)) / 1024:.1f} KB gzipped")
    print(f"first picture {statistics.median(firsts) / 1000:.3f} s median of {len(firsts)} (aim <= 1.5)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
