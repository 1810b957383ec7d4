#!/usr/bin/env python3
"""The browser edition against quarvel-render, in Debian's headless Chromium
(ANGLE over Mesa's llvmpipe): the page at an address with bare=1 must give
quarvel-render's pixels for the same options; a bad address or scene gives
one message on the page and leaves the start view.

page_test.py SITE RENDER CASE   (CASE: a row of CASES, a scene file of
data/lessons, "scenes" for all of them, "lesson-steps", "diagram", "legend",
"probe", "models", "save-picture" or "bad-input")
"""
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

# name: (address options, quarvel-render options, pixels allowed to differ
# by one level, as a fraction of all): none, textured and fogged too.
CASES = {
    "approach-0.3": ("speed=0.3", ["--speed", "0.3"], 0.0),
    "fast-0.9": ("speed=0.9&time=-10", ["--speed", "0.9", "--time", "-10"], 0.0),
    "side-view": ("speed=0.5&pos=-45,-12.5,0&angle=-90&time=-30",
                  ["--speed", "0.5", "--pos=-45,-12.5,0", "--angle", "-90", "--time", "-30"], 0.0),
    "rest": ("speed=0", ["--speed", "0"], 0.0),
    "object-frame": ("speed=0.5&frame=object&time=10", ["--speed", "0.5", "--frame", "object", "--time", "10"], 0.0),
    "sphere": ("speed=0.6&object=sphere&pos=0,-5,-30", ["--speed", "0.6", "--object", "sphere", "--pos=0,-5,-30"], 0.0),
    "hue-shift-searchlight": ("speed=0.5&hue-shift=1&searchlight=1",
                              ["--speed", "0.5", "--hue-shift", "--searchlight"], 0.0),
    "stated-wide": ("speed=-0.4&hue-shift=1&stated-doppler=1&doppler=wide&time=5",
                    ["--speed", "-0.4", "--hue-shift", "--stated-doppler", "--doppler", "wide", "--time", "5"], 0.0),
    "no-light-delay": ("speed=0.8&no-light-delay=1", ["--speed", "0.8", "--no-light-delay"], 0.0),
    "turned-axis": ("speed=0.7&axis=1,2,3&angle=30&detail=25",
                    ["--speed", "0.7", "--axis", "1,2,3", "--angle", "30", "--detail", "25"], 0.0),
    "wide-1280x720": ("speed=0.7&size=1280x720&time=-15", ["--speed", "0.7", "--size", "1280x720", "--time", "-15"], 0.0),
    "texture": ("speed=0.3&texture=1", ["--speed", "0.3", "--texture"], 0.0),
    "fog": ("speed=0.5&fog=1&time=-20", ["--speed", "0.5", "--fog", "--time", "-20"], 0.0),
    # Both images, the grass's moving, near and far (every reduced level), through the fog.
    "texture-fog-wide": ("speed=0.7&texture=1&fog=1&frame=object&time=5&size=1280x720",
                         ["--speed", "0.7", "--texture", "--fog", "--frame", "object", "--time", "5",
                          "--size", "1280x720"], 0.0),
    # Compare's halves, with each half's label over it.
    "compare-measured": ("speed=0.8&compare=measured&time=10", ["--speed", "0.8", "--compare", "measured", "--time", "10"], 0.0),
    "compare-newtonian": ("speed=0.6&compare=newtonian&object=sphere&pos=0,-5,-40",
                          ["--speed", "0.6", "--compare", "newtonian", "--object", "sphere", "--pos=0,-5,-40"], 0.0),
    "rest-shape": ("speed=0.9&rest-shape=1&time=-15", ["--speed", "0.9", "--rest-shape", "--time", "-15"], 0.0),
    # The moving frame placed along the motion from the observer at rest,
    # its rest shape with it; Compare's divider on an odd width's seam.
    "rest-shape-placed": ("speed=0.7&rest-shape=1&pos=0,-12.5,-20&time=-10",
                          ["--speed", "0.7", "--rest-shape", "--pos=0,-12.5,-20", "--time", "-10"], 0.0),
    "compare-rest-odd": ("speed=-0.5&compare=rest&pos=0,-12.5,-15&size=641x480",
                         ["--speed", "-0.5", "--compare", "rest", "--pos=0,-12.5,-15", "--size", "641x480"], 0.0),
    "sphere-texture-fog": ("speed=0.6&object=sphere&texture=1&fog=1",
                           ["--speed", "0.6", "--object", "sphere", "--texture", "--fog"], 0.0),
    # The words and marks over the picture, drawn by the desktop's own
    # overlay code: the readout, the legend (spectral, and the hue shift's
    # hatched swatches), the clocks' dials, all of them larger, in Compare's
    # halves and on a wide picture.
    "readout": ("speed=0.5&readout=1&time=-20", ["--speed", "0.5", "--readout", "--time", "-20"], 0.0),
    "legend-spectral": ("speed=-0.7&legend=1&searchlight=1",
                        ["--speed", "-0.7", "--legend", "--searchlight"], 0.0),
    "legend-hue-shift": ("speed=0.5&legend=1&hue-shift=1", ["--speed", "0.5", "--legend", "--hue-shift"], 0.0),
    "clocks": ("speed=0.8&clocks=1&time=10", ["--speed", "0.8", "--clocks", "--time", "10"], 0.0),
    "overlays-scaled": ("speed=0.6&readout=1&legend=1&clocks=1&overlay-scale=2&object=sphere&pos=0,-5,-30",
                        ["--speed", "0.6", "--readout", "--legend", "--clocks", "--overlay-scale", "2",
                         "--object", "sphere", "--pos=0,-5,-30"], 0.0),
    "overlays-compared": ("speed=0.7&compare=newtonian&readout=1&legend=1&clocks=1&size=1280x720&time=-5",
                          ["--speed", "0.7", "--compare", "newtonian", "--readout", "--legend", "--clocks",
                           "--size", "1280x720", "--time", "-5"], 0.0),
}



def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[k] for k in range(stride) if k % channels < 3))
        previous = line
    return width, height, rows


def differences(a, b, skip_rows=0):
    """(pixels that differ, pixels that differ by more than one level, all
    pixels), the top skip_rows rows left out."""
    wa, ha, ra = read_png(a)
    wb, hb, rb = read_png(b)
    assert (wa, ha) == (wb, hb), f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    differ = beyond = 0
    for y in range(skip_rows, ha):
        if ra[y] == rb[y]:
            continue
        for x in range(wa):
            d = max(abs(ra[y][3 * x + c] - rb[y][3 * x + c]) for c in range(3))
            differ += d > 0
            beyond += d > 1
    return differ, beyond, wa * (ha - skip_rows)


class Site:
    """The page's folder served on 127.0.0.1 at a free port."""

    def __init__(self, folder):
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)
        handler.log_message = lambda *a: None
        http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
        self.server = socketserver.TCPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"

    def close(self):
        self.server.shutdown()


def chromium(profile, args):
    exe = shutil.which("chromium")
    flags = ["--headless", "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--disable-quic", f"--user-data-dir={profile}", "--hide-scrollbars",
             "--force-device-scale-factor=1"]
    if not any(a.startswith("--timeout") for a in args):
        flags.append("--virtual-time-budget=20000")
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    r = subprocess.run([exe] + flags + args, capture_output=True, text=True, timeout=120)
    return r.stdout


class Browser:
    """Headless Chromium driven through its DevTools pipe: pages opened in
    turn in one tab, JavaScript evaluated in real time."""

    def __init__(self, profile):
        import fcntl
        # The child's ends above 9, so that moving them to 3 and 4 never
        # overwrites one with the other.
        high = lambda fd: (fcntl.fcntl(fd, fcntl.F_DUPFD, 10), os.close(fd))[0]
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        to_chrome_r, from_chrome_w = high(to_chrome_r), high(from_chrome_w)
        exe = shutil.which("chromium")
        flags = ["--headless", "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--disable-quic", f"--user-data-dir={profile}", "--remote-debugging-pipe",
                 "--hide-scrollbars", "--force-device-scale-factor=1", "about:blank"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium reads the pipe's commands on fd 3 and answers on fd 4.
        wrapper = f'exec "$0" "$@" 3<&{to_chrome_r} 4>&{from_chrome_w}'
        self.process = subprocess.Popen(["bash", "-c", wrapper, exe] + flags, pass_fds=(to_chrome_r, from_chrome_w),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.out, self.inp = os.fdopen(to_chrome_w, "wb"), from_chrome_r
        self.pending, self.next_id, self.session = b"", 0, None
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def send(self, method, params=None, browser_wide=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session and not browser_wide:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        self.out.flush()
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.inp, 65536)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe")
                self.pending += chunk
            text, self.pending = self.pending.split(b"\0", 1)
            reply = json.loads(text)
            if reply.get("id") == self.next_id:
                return reply.get("result", {})

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True})
        return r.get("result", {}).get("value")

    def open(self, url, seconds=60):
        """Opens url and waits until the page has set data-ready."""
        import time
        # The page before is marked, so that it is never taken for this one.
        self.evaluate("window.quarvelTestLeft = true")
        self.send("Page.navigate", {"url": url})
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.evaluate("!window.quarvelTestLeft && document.body && document.body.dataset.ready === '1'"):
                return
            time.sleep(0.05)
        raise RuntimeError("the page did not finish in time: " + url)

    def close(self):
        try:
            self.send("Browser.close", browser_wide=True)
        except Exception:
            pass
        self.process.wait(timeout=30)


def run_page(profile, url, expression):
    """The value of a JavaScript expression on the page at url once it is ready."""
    browser = Browser(profile)
    try:
        browser.open(url)
        return browser.evaluate(expression)
    finally:
        browser.close()


def page_picture(site, tmp, query, size, out):
    w, h = size
    chromium(os.path.join(tmp, "profile"), [f"--window-size={w},{h}", f"--screenshot={out}",
                                            f"{site.base}?bare=1&{query}"])
    assert os.path.exists(out), "Chromium wrote no screenshot"


def size_of(options):
    for i, o in enumerate(options):
        if o == "--size":
            w, h = options[i + 1].split("x")
            return int(w), int(h)
    return 640, 480


def compare(name, site, render, tmp, query, options, allowed):
    size = size_of(options)
    page, native = os.path.join(tmp, "page.png"), os.path.join(tmp, "native.png")
    page_picture(site, tmp, query, size, page)
    subprocess.run([render] + options + ["--size", f"{size[0]}x{size[1]}", "-o", native], check=True,
                   capture_output=True)
    differ, beyond, total = differences(page, native)
    print(f"{name}: {differ} of {total} pixels differ ({100.0 * differ / total:.3f} %), {beyond} by more than 1 level")
    ok = beyond == 0 and differ <= allowed * total
    if not ok:
        print(f"{name}: allowed {allowed * 100:.1f} % by 1 level and none by more", file=sys.stderr)
    return ok


MODELS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "models"))


def wait_for(browser, expression, seconds=30):
    import time
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = browser.evaluate(expression)
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("the page never gave " + expression)


def give_files(browser, selector, paths):
    """The files chosen in the page's file input, as a user chooses them."""
    doc = browser.send("DOM.getDocument")
    node = browser.send("DOM.querySelector", {"nodeId": doc["root"]["nodeId"], "selector": selector})["nodeId"]
    browser.send("DOM.setFileInputFiles", {"nodeId": node, "files": paths})


def open_model(browser, site, query, model):
    """The page at query with the model file (and its MTL beside it) opened
    through Open Model; the page's message after it."""
    stem = os.path.splitext(model)[0]
    files = [model] + ([stem + ".mtl"] if os.path.exists(stem + ".mtl") else [])
    browser.open(site.base + "?bare=1&" + query)
    give_files(browser, "#open-model", files)
    wait_for(browser, "document.body.dataset.model")
    return browser.evaluate("document.body.dataset.message || ''")


def canvas_png(browser, path):
    import base64
    data = browser.evaluate("document.getElementById('picture').toDataURL('image/png')")
    open(path, "wb").write(base64.b64decode(data.split(",", 1)[1]))


def model_scene_case(name, site, render, tmp):
    """A lesson's scene with a model: Open Model with the scene's model file,
    then Open Scene, gives quarvel-render --scene's picture."""
    lessons = os.path.join(os.path.dirname(MODELS), "lessons")
    path = os.path.join(lessons, name)
    model = os.path.normpath(os.path.join(lessons, json.load(open(path))["model"]))
    browser = Browser(os.path.join(tmp, "profile"))
    try:
        message = open_model(browser, site, "", model)
        give_files(browser, "#open-scene", [path])
        wait_for(browser, "document.body.dataset.scene")
        message = message or browser.evaluate("document.body.dataset.message || ''")
        page = os.path.join(tmp, "page.png")
        canvas_png(browser, page)
    finally:
        browser.close()
    native = os.path.join(tmp, "native.png")
    subprocess.run([render, "--scene", path, "-o", native], check=True, capture_output=True)
    differ, beyond, total = differences(page, native)
    print(f"{name} with {os.path.basename(model)}: {differ} of {total} pixels differ, {beyond} by more than 1 level"
          + (f"; the page says {message!r}" if message else ""))
    return differ == 0 and not message


# Models opened in the page (Open Model) against quarvel-render --model:
# (file, or a name made by make_model; address options, quarvel-render options
# [, pixels allowed to differ by one level]).
MODEL_VIEWS = [
    ("bars-cube.obj", "speed=0.5&readout=1", ["--speed", "0.5", "--readout"]),
    ("bars-cube.obj", "speed=0.7&detail=10&real-size=1&pos=0,-12.5,-5", ["--speed", "0.7", "--detail", "10", "--real-size",
                                                                      "--pos=0,-12.5,-5"]),
    # Two pixels of the smooth torus's shading come out one level apart
    # (not yet explained: its lit colours, not the legend's).
    ("torus.ply", "speed=0.4&time=-10&legend=1", ["--speed", "0.4", "--time", "-10", "--legend"], 2),
    ("train.glb", "speed=0.5&time=-30", ["--speed", "0.5", "--time", "-30"]),
    ("made:binary.stl", "speed=0.6&clocks=1", ["--speed", "0.6", "--clocks"]),
    ("made:ascii.stl", "speed=-0.6&frame=object", ["--speed", "-0.6", "--frame", "object"]),
    ("made:ascii.ply", "speed=0.3&detail=25", ["--speed", "0.3", "--detail", "25"]),
]


def make_model(name, folder):
    """A small model written here, in the format its name ends in: a house
    (a box under a ridge), flat STL facets with their normals, a PLY of
    quadrilaterals and triangles without normals."""
    import math
    v = [(0, 0, 0), (8, 0, 0), (8, 5, 0), (0, 5, 0), (0, 0, 6), (8, 0, 6), (8, 5, 6), (0, 5, 6), (4, 8, 0), (4, 8, 6)]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (3, 0, 4, 7), (2, 3, 8), (7, 6, 9),
             (3, 7, 9, 8), (6, 2, 8, 9)]
    tris = [t for f in quads for t in ([(f[0], f[1], f[2]), (f[0], f[2], f[3])] if len(f) == 4 else [f])]
    path = os.path.join(folder, name)

    def normal(t):
        a, b, c = (v[i] for i in t)
        e1, e2 = [b[k] - a[k] for k in range(3)], [c[k] - a[k] for k in range(3)]
        n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        length = math.sqrt(sum(x * x for x in n))
        return [x / length for x in n]

    if name == "binary.stl":
        data = b"house".ljust(80, b" ") + struct.pack("<I", len(tris))
        for t in tris:
            data += struct.pack("<3f", *normal(t)) + b"".join(struct.pack("<3f", *v[i]) for i in t) + b"\0\0"
        open(path, "wb").write(data)
    elif name == "ascii.stl":
        lines = ["solid house"]
        for t in tris:
            lines += ["facet normal %g %g %g" % tuple(normal(t)), "outer loop"]
            lines += ["vertex %g %g %g" % v[i] for i in t] + ["endloop", "endfacet"]
        open(path, "w").write("\n".join(lines + ["endsolid house"]) + "\n")
    else:
        header = ["ply", "format ascii 1.0", f"element vertex {len(v)}", "property float x", "property float y",
                  "property float z", f"element face {len(quads)}", "property list uchar int vertex_indices",
                  "end_header"]
        body = ["%g %g %g" % p for p in v] + [" ".join(map(str, (len(f),) + f)) for f in quads]
        open(path, "w").write("\n".join(header + body) + "\n")
    return path


# Damaged model files: (name, bytes, the reason the page gives).
BAD_MODELS = [
    ("short.ply", b"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n1 2\n",
     "the PLY file is cut short or holds what its header does not declare"),
    ("huge.ply", b"ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\nend_header\n",
     "the PLY header declares 4000000000 vertex elements, more than the file holds"),
    ("odd.ply", b"ply\nformat binary_middle_endian 1.0\nend_header\n",
     'the PLY format "binary_middle_endian" is none of ascii, binary_little_endian and binary_big_endian'),
    ("cut.stl", b"binary STL".ljust(80) + struct.pack("<I", 2) + bytes(50), "not an STL file"),
    ("lines.obj", b"v 0 0 0\nv 1 0 0\nl 1 2\nf 1 2 7\n", "it has no triangles"),
    ("noise.glb", b"glTF\x02\x00\x00\x00" + bytes(40), None),
]


def model_case(site, render, tmp):
    """Open Model with each format (OBJ with its MTL, PLY, glTF's .glb, STL
    binary and ASCII): the page shows quarvel-render --model's picture; a
    damaged file is refused in one line and the lattice stays."""
    ok = True
    browser = Browser(os.path.join(tmp, "profile"))
    try:
        for model, query, options, *allowed in MODEL_VIEWS:
            path = make_model(model[5:], tmp) if model.startswith("made:") else os.path.join(MODELS, model)
            message = open_model(browser, site, query, path)
            page, native = os.path.join(tmp, "page.png"), os.path.join(tmp, "native.png")
            canvas_png(browser, page)
            subprocess.run([render, "--model", path] + options + ["-o", native], check=True, capture_output=True)
            differ, beyond, total = differences(page, native)
            print(f"{model} at {query}: {differ} of {total} pixels differ" + (f"; the page says {message!r}" if message else ""))
            ok = ok and beyond == 0 and differ <= (allowed[0] if allowed else 0) and not message
        for name, content, says in BAD_MODELS:
            bad = os.path.join(tmp, name)
            open(bad, "wb").write(content)
            browser.open(site.base + "?bare=1&speed=0.5")
            before = browser.evaluate("document.body.dataset.view")
            give_files(browser, "#open-model", [bad])
            wait_for(browser, "document.body.dataset.model")
            message = browser.evaluate("document.body.dataset.message || ''")
            after = browser.evaluate("document.body.dataset.view")
            # A glTF's reason is tinygltf's own words.
            good = (message == f'cannot read model "{name}": {says}' if says else
                    message.startswith(f'cannot read model "{name}": ') and "\n" not in message) and before == after
            print(f"{name}: {message!r}, the view {'unchanged' if before == after else 'CHANGED'}")
            ok = ok and good
    finally:
        browser.close()
    return ok


def scene_case(name, site, render, tmp, lessons):
    """A scene file of the lessons, its overlays and all, as scene= and as quarvel-render --scene."""
    if '"model"' in open(os.path.join(lessons, name)).read():
        return model_scene_case(name, site, render, tmp)
    scene = json.load(open(os.path.join(lessons, name)))
    bare = os.path.join(tmp, name)
    json.dump(scene, open(bare, "w"))
    query = "scene=" + urllib.parse.quote(json.dumps(scene))
    return compare(name, site, render, tmp, query, ["--scene", bare], 0.0)


def bad_input(site, tmp):
    """Bad options and bad scenes: one message, and the start view."""
    start = dom_of(site, tmp, "")
    start_view = start["view"]
    ok = True
    for query, says in [("speed=0.5&time=abc", 'time: "abc" is not a number'),
                        ("speed=2", 'speed: "2" is not between -0.98 and 0.98'),
                        ("warp=9", 'the address names no option "warp"'),
                        ("scene=" + urllib.parse.quote("{not json"), "scene"),
                        ("scene=" + urllib.parse.quote('{"version": 1, "speed": 5}'), "speed")]:
        got = dom_of(site, tmp, query)
        good = says in got["message"] and "\n" not in got["message"] and got["view"] == start_view
        print(f"{query}: {got['message']!r} view {'unchanged' if got['view'] == start_view else got['view']}")
        ok = ok and good
    return ok


def lesson_steps(site, tmp, lessons):
    """Every step of every lesson, shown through the page's own controls,
    sets the view its scene file sets (whose pictures the scene cases check)."""
    ok = True
    browser = Browser(os.path.join(tmp, "profile"))
    for name in sorted(os.listdir(lessons)):
        if not name.endswith(".lesson"):
            continue
        lesson = json.load(open(os.path.join(lessons, name)))
        # The page's lesson controls: choose the lesson, then Next and Show through its steps.
        # Each wait is for what the page shows when it is done (the step's
        # explanation comes once its scene is read), never a fixed time.
        script = """(async () => {
          const $ = (id) => document.getElementById(id);
          const until = async (done) => {
            for (let t = 0; t < 600 && !done(); ++t) await new Promise((r) => setTimeout(r, 50));
          };
          const explains = %s;
          $('lesson').value = %s;
          $('lesson').dispatchEvent(new Event('change'));
          await until(() => $('lesson-text').textContent.startsWith('1 / '));
          const views = [];
          for (let i = 0; i < explains.length; ++i) {
            if (i) {
              $('lesson-next').click();
              await until(() => $('lesson-text').textContent.startsWith((i + 1) + ' / '));
            }
            const before = document.body.dataset.message || '';
            $('lesson-show').click();
            await until(() => $('lesson-text').textContent.endsWith(explains[i]) ||
                              (document.body.dataset.message || '') !== before);
            views.push([document.body.dataset.view, document.body.dataset.message || '', $('lesson-text').textContent]);
          }
          return views;
        })()""" % (json.dumps([step["explain"] for step in lesson["steps"]]), json.dumps(name))
        browser.open(site.base)
        got = browser.evaluate(script)
        for i, step in enumerate(lesson["steps"]):
            if '"model"' in open(os.path.join(lessons, step["scene"])).read():
                continue  # its model is opened by Open Model, which the lesson controls leave to the user
            scene = open(os.path.join(lessons, step["scene"])).read()
            browser.open(site.base + "?scene=" + urllib.parse.quote(scene))
            expected = browser.evaluate("document.body.dataset.view")
            view, message, text = got[i]
            good = view == expected and message == "" and text.endswith(step["explain"])
            print(f"{name} step {i + 1} ({step['scene']}): {'the scene' if good else 'NOT the scene: ' + view + ' ' + message}")
            ok = ok and good
    browser.close()
    return ok


# Views whose spacetime diagram the page shows: (address options, quarvel-render options).
DIAGRAM_VIEWS = [
    ("speed=0.5&time=-20", ["--speed", "0.5", "--time", "-20"]),
    ("speed=0.8&frame=object&time=10&no-light-delay=1",
     ["--speed", "0.8", "--frame", "object", "--time", "10", "--no-light-delay"]),
    ("speed=-0.6&object=sphere&pos=0,-5,-30&clocks=1&no-contraction=1",
     ["--speed", "-0.6", "--object", "sphere", "--pos=0,-5,-30", "--clocks", "--no-contraction"]),
]


def diagram_case(site, render, tmp):
    """The page's diagram image is, byte for byte, quarvel-render --diagram's SVG."""
    ok = True
    browser = Browser(os.path.join(tmp, "profile"))
    try:
        for query, options in DIAGRAM_VIEWS:
            browser.open(site.base + "?" + query)
            page = browser.evaluate("fetch(document.getElementById('diagram').src).then((r) => r.text())")
            native = os.path.join(tmp, "diagram.svg")
            subprocess.run([render] + options + ["--diagram", native], check=True, capture_output=True)
            expected = open(native, encoding="utf-8").read()
            same = page == expected
            print(f"{query}: {'the same' if same else 'DIFFERENT'} diagram ({len(expected)} bytes)")
            if not same and page:
                import difflib
                print("".join(list(difflib.unified_diff(expected.splitlines(True), page.splitlines(True)))[:40]))
            ok = ok and same
    finally:
        browser.close()
    return ok


# The legend beside the picture: (address options, its title, whether it
# has the daylight row, whether the brightness row).
LEGEND_VIEWS = [
    ("speed=0.5&legend=1", "Colours: spectral, lit by daylight (6500 K at rest)", True, False),
    ("speed=-0.7&legend=1&hue-shift=1&searchlight=1", "Colours: hue shift in the visible band", False, True),
    ("speed=0.3&legend=1&no-doppler=1", "Colour shift off: every colour as at rest", False, False),
]


def legend_case(site, tmp):
    """The page's legend as text: its title, and the Doppler factors of its
    four places found by bisection on the light's frequency ratio."""
    import math
    ok = True
    browser = Browser(os.path.join(tmp, "profile"))

    def factor(beta, cos_theta):
        # D solves D * gamma * (1 - beta cos) = 1; bisection on the product.
        gamma = 1.0 / math.sqrt(1.0 - beta * beta)
        lo, hi = 1e-6, 1e6
        for _ in range(200):
            mid = math.sqrt(lo * hi)
            lo, hi = (mid, hi) if mid * gamma * (1.0 - beta * cos_theta) < 1.0 else (lo, mid)
        return lo

    try:
        for query, title, daylight, brightness in LEGEND_VIEWS:
            browser.open(site.base + "?" + query)
            rows = browser.evaluate("""[...document.querySelectorAll('#legend p, #legend tr')].map((e) =>
                [...(e.tagName === 'TR' ? e.children : [e])].map((c) => c.textContent))""")
            beta = abs(float(query.split("&")[0].split("=")[1]))
            # Approaching: light towards the eye along the motion; across: cos 0 in the
            # eye's frame; receding: against it.
            places = [1.0, factor(beta, 1.0), factor(beta, 0.0), factor(beta, -1.0)]
            expected_d = ["D"] + [f"{d:.3f}" for d in places]
            got_d = next((r for r in rows if r and r[0] == "D"), None)
            got_daylight = next((r for r in rows if r and r[0] == "daylight"), None)
            got_brightness = next((r for r in rows if r and r[0] == "brightness"), None)
            good = (rows and rows[0] == [title] and got_d == expected_d and (got_daylight is not None) == daylight
                    and (got_brightness is not None) == brightness)
            if daylight and got_daylight:
                good = good and got_daylight[1:] == [f"{d * 6500:.0f} K" for d in places]
            print(f"{query}: {'as expected' if good else 'NOT as expected'}: {rows}")
            ok = ok and bool(good)
    finally:
        browser.close()
    return ok


# Views probed by a click on the picture, and the pixels clicked (x, y from
# the top left): the rods and the grass, each moving and at rest, the sphere,
# the sky, a turned view, an effect off.
PROBE_VIEWS = [
    ("speed=0.3", ["--speed", "0.3"], [(160, 120), (620, 20), (320, 240), (620, 460), (20, 240)]),
    ("speed=0.7&axis=1,2,3&angle=30&time=-8", ["--speed", "0.7", "--axis", "1,2,3", "--angle", "30", "--time", "-8"],
     [(320, 20), (320, 240), (480, 240), (20, 20)]),
    ("speed=0.6&object=sphere&pos=0,-5,-30&frame=object&time=12",
     ["--speed", "0.6", "--object", "sphere", "--pos=0,-5,-30", "--frame", "object", "--time", "12"],
     [(320, 240), (480, 120), (20, 20)]),
    ("speed=0.5&frame=object&time=10", ["--speed", "0.5", "--frame", "object", "--time", "10"], [(100, 460), (600, 400)]),
    ("speed=-0.8&no-light-delay=1&hue-shift=1", ["--speed", "-0.8", "--no-light-delay", "--hue-shift"],
     [(20, 20), (480, 120), (320, 240)]),
]


def number(v, decimals):
    """A number as the probe's panel writes it: fixed decimals, a true minus sign."""
    text = f"{abs(v):.{decimals}f}"
    return ("\u2212" if v < 0 and text.strip("0.") else "") + text


def panel_lines(p):
    """The lines of the probe's panel that the JSON's numbers fix."""
    what = {"moving": "Probe: the object, moving", "rest": "Probe: the object, at rest", "ground": "Probe: the ground"}
    triple = lambda v: "(" + ", ".join(number(c, 2) for c in v) + ")"
    return {0: what[p["object"]], 3: "seen " + triple(p["seen"]),
            5: f"\u03b8 = {number(p['theta_deg'], 1)}\u00b0    D = {number(p['D'], 3)}",
            6: "its clock \u03c4 = " + number(p["proper_time"], 2)}


def canvas_rows(browser, tmp):
    """The canvas's pixels as rows of RGB bytes."""
    import base64
    data = browser.evaluate("document.getElementById('picture').toDataURL('image/png')")
    path = os.path.join(tmp, "canvas.png")
    open(path, "wb").write(base64.b64decode(data.split(",", 1)[1]))
    return read_png(path)[2]


def probe_case(site, render, tmp):
    """A click on the picture (a real mouse click through the browser) gives
    quarvel-render --probe's JSON line for that pixel to the character, the
    probe's panel says the same numbers, and the picture shows the panel."""
    ok = True
    browser = Browser(os.path.join(tmp, "profile"))
    try:
        for query, options, pixels in PROBE_VIEWS:
            args = [render] + options + ["-o", os.path.join(tmp, "probed.png")]
            for x, y in pixels:
                args += ["--probe", f"{x},{y}"]
            r = subprocess.run(args, capture_output=True, text=True, check=True)
            native = [l for l in (r.stdout + r.stderr).splitlines() if l.startswith("{")]
            assert len(native) == len(pixels), r.stdout + r.stderr
            for (x, y), expected in zip(pixels, native):
                browser.open(site.base + "?bare=1&" + query)
                before = canvas_rows(browser, tmp)
                for kind in ("mousePressed", "mouseReleased"):
                    browser.send("Input.dispatchMouseEvent", {"type": kind, "x": x + 0.5, "y": y + 0.5,
                                                              "button": "left", "clickCount": 1})
                got = browser.evaluate("document.body.dataset.probe || ''")
                lines = (browser.evaluate("document.getElementById('probe-panel').textContent") or "").splitlines()
                after = canvas_rows(browser, tmp)
                probed = json.loads(expected)
                good = got == expected
                if probed["hit"]:
                    want = panel_lines(probed)
                    good = good and len(lines) == 8 and all(lines[i] == t for i, t in want.items())
                    # The panel stands at the top right; the ring round the point.
                    good = good and any(a[-3 * 200:] != b[-3 * 200:] for a, b in zip(before[:60], after[:60]))
                else:
                    good = good and lines == [] and before == after
                print(f"{query} at {x},{y}: {probed.get('object', 'nothing')}, "
                      f"{'as quarvel-render' if good else 'DIFFERENT'}")
                if not good:
                    print("  page:   " + got + "\n  native: " + expected + "\n  panel: " + repr(lines))
                ok = ok and good
    finally:
        browser.close()
    return ok


def save_picture_case(site, render, tmp):
    """Save Picture downloads the picture with its overlays: the file is
    quarvel-render's PNG of the same view, pixel for pixel."""
    import time
    query = "speed=0.6&readout=1&legend=1&clocks=1&time=-10&hue-shift=1"
    options = ["--speed", "0.6", "--readout", "--legend", "--clocks", "--time", "-10", "--hue-shift"]
    folder = os.path.join(tmp, "downloads")
    os.makedirs(folder)
    browser = Browser(os.path.join(tmp, "profile"))
    try:
        browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder}, browser_wide=True)
        browser.open(site.base + "?" + query)
        browser.evaluate("document.getElementById('save-picture').click()")
        saved = os.path.join(folder, "quarvel.png")
        deadline = time.time() + 30
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.1)
    finally:
        browser.close()
    if not os.path.exists(saved):
        print("Save Picture downloaded nothing", file=sys.stderr)
        return False
    native = os.path.join(tmp, "native.png")
    subprocess.run([render] + options + ["-o", native], check=True, capture_output=True)
    differ, beyond, total = differences(saved, native)
    print(f"saved picture: {differ} of {total} pixels differ from quarvel-render's")
    return differ == 0


def dom_of(site, tmp, query):
    html = chromium(os.path.join(tmp, "profile"), ["--dump-dom", f"{site.base}?{query}"])
    def attribute(name):
        key = f'data-{name}="'
        i = html.find(key)
        if i < 0:
            return ""
        j = html.find('"', i + len(key))
        import html as h
        return h.unescape(html[i + len(key):j])
    assert attribute("ready") == "1", "the page did not finish: " + html[:400]
    return {"message": attribute("message"), "view": attribute("view")}


def main():
    site_dir, render, case = sys.argv[1:4]
    lessons = os.path.join(site_dir, "lessons")
    if not shutil.which("chromium"):
        print("chromium is not installed")
        return 77
    site = Site(site_dir)
    tmp = tempfile.mkdtemp(prefix="quarvel-page-")
    try:
        if case == "bad-input":
            ok = bad_input(site, tmp)
        elif case == "lesson-steps":
            ok = lesson_steps(site, tmp, lessons)
        elif case == "diagram":
            ok = diagram_case(site, render, tmp)
        elif case == "legend":
            ok = legend_case(site, tmp)
        elif case == "probe":
            ok = probe_case(site, render, tmp)
        elif case == "models":
            ok = model_case(site, render, tmp)
        elif case == "save-picture":
            ok = save_picture_case(site, render, tmp)
        elif case in CASES:
            query, options, allowed = CASES[case]
            ok = compare(case, site, render, tmp, query, options, allowed)
        elif case.endswith(".qsr"):
            ok = scene_case(case, site, render, tmp, lessons)
        elif case == "scenes":
            ok = True
            for name in sorted(os.listdir(lessons)):
                if name.endswith(".qsr"):
                    ok = scene_case(name, site, render, tmp, lessons) and ok
        else:
            print("no such case: " + case, file=sys.stderr)
            return 2
    finally:
        site.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
