#!/usr/bin/env python3
"""Expected outputs of libtarv, computed without libtarv, the C++ compiler or
the FPU: every IEEE-754 operation is done exactly on integers/fractions and
then rounded to the nearest binary64 or binary32 (ties to even, signed zeros
kept), in the operand order that libtarv keeps to the last bit (no fused
multiply-add, no reassociation: the build's -ffp-contract=off).
cos and sin are evaluated to 60 digits with decimal and rounded to nearest.

Each value is then checked against the physics in high precision before it
is written: a vertex's z against the root of the light-cone equation found
by bisection, its x, y and w against the exact model transform, each colour
against the closed form of the hue shift (new hue = D*h + (D - 1)*red/grad,
white outside 0..4.5, saturation, value and alpha kept, greys unchanged),
emission times and normals against their exact values. A value that fails
a check is not written.

The file tarv.golden beside this script is what the tarv tests compare
against, bit for bit (see tests/tarv/tarv_golden.h). Lines:
  v FLAG BETA CT OPS X Y Z W = X' Y' Z' W'   a vertex call and where it lands
  c R G B A = R' G' B' A'                    a material colour at that vertex
  n OPS X Y Z = X' Y' Z'                     a normal call
  t BETA CT OPS X Y Z = T                    an emission-time query
FLAG is the last tarvSetDoppler argument; OPS the model transforms since
tarvLoadIdentity ("I" for none), e.g. T:x,y,z;R:angle,x,y,z;S:x,y,z. Every
number is a C99 hex float.

Made and kept up to date like this (BUILD the build folder, SRC the sources):
  rm -f /tmp/req.txt
  TARV_GOLDEN_REQUESTS=/tmp/req.txt BUILD/tests/tarv/tarv_test   # lists what is missing
  python3 SRC/tests/tarv/golden/make_golden.py add /tmp/req.txt  # computes it, ~15 s
  python3 SRC/tests/tarv/golden/make_golden.py check             # recomputes every line
A test asks for exactly the calls it makes, so a new or changed case only
needs the first two steps. To drop lines that no test asks for any more,
empty tarv.golden first (keeping nothing but its first line) and do the same.
"""

import decimal
import math
import os
import sys
from fractions import Fraction

# ---------------------------------------------------------------- IEEE-754

B64 = (53, -1022, 1023)  # precision, emin, emax
B32 = (24, -126, 127)


def _signbit(a):
    return math.copysign(1.0, a) < 0


def _round(n, d, fmt):
    """n/d (d > 0, n != 0) rounded to nearest, ties to even, as a float."""
    p, emin, emax = fmt
    neg = n < 0
    if neg:
        n = -n
    e = n.bit_length() - d.bit_length()
    if (n << -e if e < 0 else n) < (d if e < 0 else d << e):
        e -= 1  # now 2^e <= n/d < 2^(e+1)
    qe = max(e, emin) - (p - 1)  # exponent of the last place
    num, den = (n, d << qe) if qe >= 0 else (n << -qe, d)
    m, r = divmod(num, den)
    if 2 * r > den or (2 * r == den and m & 1):
        m += 1
    assert m < (1 << p) or (m == (1 << p) and e + 1 <= emax), "overflow"
    v = math.ldexp(m, qe)
    return -v if neg else v


def _ratio(a):
    assert math.isfinite(a), a
    return a.as_integer_ratio()


def _check_fmt(a, fmt):
    if fmt is B32:
        assert a == 0 or _round(*_ratio(a), B32) == a, "not a binary32 value: %r" % a


def add(a, b, fmt=B64):
    _check_fmt(a, fmt)
    _check_fmt(b, fmt)
    (n1, d1), (n2, d2) = _ratio(a), _ratio(b)
    n = n1 * d2 + n2 * d1
    if n == 0:  # x + (-x) is +0; -0 + -0 is -0
        return -0.0 if (a == 0 and b == 0 and _signbit(a) and _signbit(b)) else 0.0
    return _round(n, d1 * d2, fmt)


def sub(a, b, fmt=B64):
    return add(a, -b, fmt)


def mul(a, b, fmt=B64):
    _check_fmt(a, fmt)
    _check_fmt(b, fmt)
    (n1, d1), (n2, d2) = _ratio(a), _ratio(b)
    if n1 == 0 or n2 == 0:
        return -0.0 if _signbit(a) != _signbit(b) else 0.0
    return _round(n1 * n2, d1 * d2, fmt)


def div(a, b, fmt=B64):
    _check_fmt(a, fmt)
    _check_fmt(b, fmt)
    (n1, d1), (n2, d2) = _ratio(a), _ratio(b)
    assert n2 != 0, "division by zero"
    if n1 == 0:
        return -0.0 if _signbit(a) != _signbit(b) else 0.0
    n, d = n1 * d2, d1 * n2
    if d < 0:
        n, d = -n, -d
    return _round(n, d, fmt)


def sqrt(a):
    """Correctly rounded binary64 square root."""
    if a == 0:
        return a
    n, d = _ratio(a)
    assert n > 0
    k = 64 + d.bit_length()  # sqrt(n/d * 4^k) has well over 55 bits
    q, rem = divmod(n << (2 * k), d)
    s = math.isqrt(q)
    inexact = rem != 0 or s * s != q
    # sqrt lies in [s, s+1) / 2^k; no rounding boundary falls inside.
    return _round(2 * s + (1 if inexact else 0), 1 << (k + 1), B64)


def to_float(a):
    """binary64 -> binary32, rounded to nearest."""
    if a == 0:
        return a
    return _round(*_ratio(a), B32)


def float_literal(text):
    """What a C float literal such as 42.857f is: the decimal rounded once."""
    f = Fraction(text)
    return _round(f.numerator, f.denominator, B32)


# ---------------------------------------------------------------- cos, sin

decimal.getcontext().prec = 60
D = decimal.Decimal


def _pi():
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    def atan_inv(x):
        x = D(x)
        term = D(1) / x
        total, k, x2 = term, 1, x * x
        while True:
            term /= -x2
            nxt = total + term / (2 * k + 1)
            if nxt == total:
                return total
            total, k = nxt, k + 1

    return 16 * atan_inv(5) - 4 * atan_inv(239)


PI = _pi()


def _cos_sin_dec(x):
    """cos and sin of the exact value of double x, to 60 digits."""
    t = D(x)  # exact
    t -= (t / (2 * PI)).to_integral_value() * 2 * PI
    c, s, term, k = D(0), D(0), D(1), 0
    while True:
        nc = c + term if k % 4 == 0 else c - term if k % 4 == 2 else c
        ns = s + term if k % 4 == 1 else s - term if k % 4 == 3 else s
        if k > 10 and nc == c and ns == s:
            return c, s
        c, s = nc, ns
        k += 1
        term = term * t / k


def _dec_to_double(v):
    f = Fraction(v)
    return 0.0 if f == 0 else _round(f.numerator, f.denominator, B64)


def cos(x):
    return _dec_to_double(_cos_sin_dec(x)[0])


def sin(x):
    return _dec_to_double(_cos_sin_dec(x)[1])


# ---------------------------------------------------------------- the library, step by step

ONE_F = 1.0
RED_NARROW, BLUE_NARROW = float_literal("42.857"), float_literal("75.0")
RED_WIDE, BLUE_WIDE = 0.0, 100.0
BAND_TOP = 4.5
UNDEFINED_HUE = -1.0


def identity():
    return [1.0 if i % 5 == 0 else 0.0 for i in range(16)], [1.0 if i % 4 == 0 else 0.0 for i in range(9)]


def mat_right(old, X, n):
    """new = old x X, n x n column-major, each element summed from the left."""
    out = [0.0] * (n * n)
    for c in range(n):
        for r in range(n):
            acc = mul(old[r], X[n * c])
            for k in range(1, n):
                acc = add(acc, mul(old[n * k + r], X[n * c + k]))
            out[n * c + r] = acc
    return out


def apply_ops(ops):
    model, nmodel = identity()
    for op, args in ops:
        if op == "T":
            x, y, z = args
            X = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, x, y, z, 1.0]
            model = mat_right(model, X, 4)
        elif op == "S":
            x, y, z = args
            X = [x, 0.0, 0.0, 0.0, 0.0, y, 0.0, 0.0, 0.0, 0.0, z, 0.0, 0.0, 0.0, 0.0, 1.0]
            model = mat_right(model, X, 4)
        elif op == "R":
            angle, x, y, z = args
            ca, sa = cos(angle), sin(angle)
            norm = sqrt(add(add(mul(x, x), mul(y, y)), mul(z, z)))
            assert norm != 0, "the tests record no rotation about the zero axis"
            u = [div(x, norm), div(y, norm), div(z, norm)]
            uuT = [mul(u[r], u[c]) for c in range(3) for r in range(3)]  # index 3c + r
            # rows (0, -uz, uy), (uz, 0, -ux), (-uy, ux, 0)
            rows = [[0.0, -u[2], u[1]], [u[2], 0.0, -u[0]], [-u[1], u[0], 0.0]]
            S = [rows[r][c] for c in range(3) for r in range(3)]
            M = [0.0] * 9
            for c in range(3):
                for r in range(3):
                    k = 3 * c + r
                    if r == c:
                        M[k] = add(mul(sub(1.0, uuT[k]), ca), uuT[k])
                    else:
                        M[k] = add(sub(uuT[k], mul(ca, uuT[k])), mul(sa, S[k]))
            nmodel = mat_right(nmodel, M, 3)
            R = [0.0] * 16
            for c in range(3):
                for r in range(3):
                    R[4 * c + r] = M[3 * c + r]
            R[15] = 1.0
            model = mat_right(model, R, 4)
        else:
            raise ValueError(op)
    return model, nmodel


def speed(beta):
    bb = mul(beta, beta)
    return sub(bb, 1.0), sqrt(sub(1.0, bb))  # bbM1, invGamma


def transform(model, v):
    u0, u1, u2, u3 = v
    return [add(add(add(mul(model[i], u0), mul(model[4 + i], u1)), mul(model[8 + i], u2)), mul(model[12 + i], u3))
            for i in range(4)]


def vertex(model, beta, ct, v):
    bbM1, invGamma = speed(beta)
    x, y, z, w = transform(model, v)
    z = add(mul(z, invGamma), mul(beta, ct))
    rad = sub(mul(z, z), mul(add(mul(x, x), mul(y, y)), bbM1))
    z = div(sub(mul(beta, sqrt(rad)), z), bbM1)
    return [x, y, z, w]


def rgb_to_hsv(red, green, blue):
    x = min(red, green, blue)
    v = max(red, green, blue)
    if v == x:
        return UNDEFINED_HUE, 0.0, v
    if red == x:
        f, i = sub(green, blue, B32), 3
    elif green == x:
        f, i = sub(blue, red, B32), 5
    else:
        f, i = sub(red, green, B32), 1
    h = sub(float(i), div(f, sub(v, x, B32), B32), B32)
    s = div(sub(v, x, B32), v, B32)
    return h, s, v


def hsv_to_rgb(h, s, v):
    if h == UNDEFINED_HUE:
        return v, v, v
    i = math.floor(h)
    f = sub(h, float(i), B32)
    if i % 2 == 0:
        f = sub(ONE_F, f, B32)
    m = mul(v, sub(ONE_F, s, B32), B32)
    n = mul(v, sub(ONE_F, mul(s, f, B32), B32), B32)
    sectors = {0: (v, n, m), 6: (v, n, m), 1: (n, v, m), 2: (m, v, n),
               3: (m, n, v), 4: (n, m, v), 5: (v, m, n)}
    assert i in sectors, "the shift never gives a hue outside 0..4.5"
    return sectors[i]


def doppler_factor(beta, pos):
    x, y, z = pos[:3]
    _, invGamma = speed(beta)
    r = sqrt(add(add(mul(x, x), mul(y, y)), mul(z, z)))
    return div(sub(1.0, div(mul(beta, z), r)), invGamma)


def band(flag):
    # tarvSetDoppler(0) selects the wide band, any other flag the narrow one
    return (RED_WIDE, BLUE_WIDE) if flag == 0 else (RED_NARROW, BLUE_NARROW)


def colour(flag, beta, pos, rgba):
    h, s, v = rgb_to_hsv(*rgba[:3])
    if h == UNDEFINED_HUE:
        return list(rgba)
    red, blue = band(flag)
    grad = div(sub(blue, red, B32), BAND_TOP, B32)
    f = add(mul(grad, h, B32), red, B32)
    f = to_float(mul(f, doppler_factor(beta, pos)))
    if f < red or f > blue:
        return [1.0, 1.0, 1.0, rgba[3]]
    return list(hsv_to_rgb(div(sub(f, red, B32), grad, B32), s, v)) + [rgba[3]]


def vertex_time(model, beta, ct, v):
    _, invGamma = speed(beta)
    u = transform(model, list(v) + [1.0])
    r = sqrt(add(add(mul(u[0], u[0]), mul(u[1], u[1])), mul(u[2], u[2])))
    return sub(add(mul(beta, u[2]), mul(ct, invGamma)), r)


def normal(nmodel, n):
    x, y, z = n
    return [add(add(mul(nmodel[r], x), mul(nmodel[3 + r], y)), mul(nmodel[6 + r], z)) for r in range(3)]


# ---------------------------------------------------------------- the physics, exactly

def _dsqrt(q):
    """Square root of a non-negative rational, to 60 digits."""
    return Fraction((D(q.numerator) / D(q.denominator)).sqrt()) if q > 0 else Fraction(0)


def exact_ops(ops):
    """Model and normal matrix in exact rationals (cos, sin to 60 digits)."""
    model = [Fraction(1 if i % 5 == 0 else 0) for i in range(16)]
    nmodel = [Fraction(1 if i % 4 == 0 else 0) for i in range(9)]

    def right(old, X, n):
        return [sum(old[n * k + r] * X[n * c + k] for k in range(n)) for c in range(n) for r in range(n)]

    for op, args in ops:
        a = [Fraction(t) for t in args]
        if op == "T":
            model = right(model, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, a[0], a[1], a[2], 1], 4)
        elif op == "S":
            model = right(model, [a[0], 0, 0, 0, 0, a[1], 0, 0, 0, 0, a[2], 0, 0, 0, 0, 1], 4)
        else:
            c, s = (Fraction(t) for t in _cos_sin_dec(args[0]))
            norm = _dsqrt(a[1] ** 2 + a[2] ** 2 + a[3] ** 2)
            u = [a[1] / norm, a[2] / norm, a[3] / norm]
            t = 1 - c
            rows = [[t * u[0] * u[0] + c, t * u[0] * u[1] - s * u[2], t * u[0] * u[2] + s * u[1]],
                    [t * u[0] * u[1] + s * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] - s * u[0]],
                    [t * u[0] * u[2] - s * u[1], t * u[1] * u[2] + s * u[0], t * u[2] * u[2] + c]]
            M = [rows[r][col] for col in range(3) for r in range(3)]
            nmodel = right(nmodel, M, 3)
            R = [Fraction(0)] * 16
            for col in range(3):
                for r in range(3):
                    R[4 * col + r] = M[3 * col + r]
            R[15] = Fraction(1)
            model = right(model, R, 4)
    return model, nmodel


def light_cone_root(rho2, z3, beta):
    """ze with z3 - ze = beta * sqrt(rho^2 + ze^2), by bisection (the left side
    minus the right falls strictly as ze grows, for |beta| < 1)."""
    ctx = decimal.Context(prec=60)
    rho2, z3, beta = D(rho2.numerator) / D(rho2.denominator), D(z3.numerator) / D(z3.denominator), \
        D(beta.numerator) / D(beta.denominator)
    span = (abs(z3) + rho2.sqrt(ctx) + 1) * 4 / (1 - abs(beta))
    lo, hi = z3 - span, z3 + span
    for _ in range(260):
        mid = (lo + hi) / 2
        if z3 - mid - beta * (rho2 + mid * mid).sqrt(ctx) > 0:
            lo = mid
        else:
            hi = mid
    return Fraction((lo + hi) / 2)


def check_vertex(ops, beta, ct, v, got):
    model, _ = exact_ops(ops)
    u = [sum(model[4 * k + i] * Fraction(v[k]) for k in range(4)) for i in range(4)]
    b = Fraction(beta)
    z3 = u[2] * _dsqrt(1 - b * b) + b * Fraction(ct)
    ze = light_cone_root(u[0] ** 2 + u[1] ** 2, z3, b)
    want = [u[0], u[1], ze, u[3]]
    for i in range(4):
        scale = 1 + abs(want[i]) + abs(u[0]) + abs(u[1]) + abs(z3)
        assert abs(Fraction(got[i]) - want[i]) <= Fraction(1, 10 ** 11) * scale, \
            "vertex component %d: %r, the light cone says %r" % (i, got[i], float(want[i]))


def _exact_hue(rgb):
    """Hexcone hue of the exact colour, 0..6, with the tie of a red whose green
    equals its blue taken as 6 (as tarv does); None for a grey."""
    r, g, b = (Fraction(t) for t in rgb)
    hi, lo = max(r, g, b), min(r, g, b)
    if hi == lo:
        return None
    c = hi - lo
    if r == hi and b == lo and g != b:
        return (g - b) / c              # red to yellow
    if g == hi and b == lo:
        return 2 - (r - b) / c          # yellow to green
    if g == hi and r == lo:
        return 2 + (b - r) / c          # green to cyan
    if b == hi and r == lo:
        return 4 - (g - r) / c          # cyan to blue
    if b == hi and g == lo:
        return 4 + (r - g) / c          # blue to magenta
    return 6 - (b - g) / c              # magenta to red, and red itself


def check_colour(flag, beta, pos, rgba, got):
    assert got[3] == rgba[3], "alpha changed"
    h = _exact_hue(rgba[:3])
    if h is None:
        assert list(got) == list(rgba), "a grey was shifted"
        return
    x, y, z = (Fraction(t) for t in pos[:3])
    b = Fraction(beta)
    Dx = (1 - b * z / _dsqrt(x * x + y * y + z * z)) / _dsqrt(1 - b * b)
    red, blue = (Fraction(t) for t in band(flag))
    grad = (blue - red) / Fraction(BAND_TOP)
    new = Dx * h + (Dx - 1) * red / grad
    eps = Fraction(1, 10 ** 4)
    white = got[:3] == [1.0, 1.0, 1.0]
    if new < -eps or new > Fraction(BAND_TOP) + eps:
        assert white, "hue %s leaves the band but the colour is not white" % float(new)
        return
    if new < eps or new > Fraction(BAND_TOP) - eps:
        return  # at a band end: rounding decides
    assert not white, "hue %s lies in the band but the colour is white" % float(new)
    out = _exact_hue(got[:3])
    assert out is not None
    if out > 5:
        out -= 6
    assert abs(out - new) < Fraction(2, 10 ** 5) * (1 + new), "hue %s, the formula says %s" % (float(out), float(new))
    ins = [Fraction(t) for t in rgba[:3]]
    outs = [Fraction(t) for t in got[:3]]
    assert abs(max(outs) - max(ins)) < Fraction(1, 10 ** 6), "value changed"
    s_in = (max(ins) - min(ins)) / max(ins)
    s_out = (max(outs) - min(outs)) / max(outs)
    assert abs(s_out - s_in) < Fraction(1, 10 ** 5), "saturation changed"


def check_time(ops, beta, ct, v, got):
    model, _ = exact_ops(ops)
    u = [sum(model[4 * k + i] * Fraction(a) for k, a in enumerate(list(v) + [1.0])) for i in range(3)]
    b = Fraction(beta)
    r = _dsqrt(u[0] ** 2 + u[1] ** 2 + u[2] ** 2)
    want = b * u[2] + Fraction(ct) * _dsqrt(1 - b * b) - r
    assert abs(Fraction(got) - want) <= Fraction(1, 10 ** 12) * (1 + abs(Fraction(ct)) + r), \
        "emission time %r, exactly %r" % (got, float(want))


def check_normal(ops, n, got):
    _, nmodel = exact_ops(ops)
    for r in range(3):
        want = sum(nmodel[3 * k + r] * Fraction(n[k]) for k in range(3))
        assert abs(Fraction(got[r]) - want) <= Fraction(1, 10 ** 13) * (1 + sum(abs(Fraction(t)) for t in n)), \
            "normal component %d: %r, exactly %r" % (r, got[r], float(want))


# ---------------------------------------------------------------- the file

def num(a):
    """Shortest hex text of a double, as C's %a writes it (0x1.8p+1)."""
    if a == 0:
        return "-0x0p+0" if _signbit(a) else "0x0p+0"
    mant, _, exp = float.hex(a).partition("p")
    mant = mant.rstrip("0").rstrip(".")
    return mant + "p" + exp


def parse_ops(text):
    if text == "I":
        return []
    ops = []
    for item in text.split(";"):
        op, args = item.split(":")
        ops.append((op, [float.fromhex(t) for t in args.split(",")]))
    return ops


def nums(tokens):
    return [float.fromhex(t) for t in tokens]


class Golden:
    """Keys are kept as the tests write them; outputs are computed here."""

    def __init__(self):
        self.vertices = {}  # v key -> (outputs, {c key: outputs})
        self.normals = {}
        self.times = {}

    def read(self, path, requests=False):
        current = None
        with open(path) as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                key, _, out = line.partition(" = ")
                out = None if requests else nums(out.split())
                kind = key[0]
                if kind == "v":
                    current = self.vertices.setdefault(key, [out, {}])
                    if out is not None:
                        current[0] = out
                elif kind == "c":
                    if key not in current[1] or out is not None:
                        current[1][key] = out
                elif kind == "n":
                    self.normals.setdefault(key, out)
                elif kind == "t":
                    self.times.setdefault(key, out)
                else:
                    raise ValueError(line)

    def compute(self, recompute=False):
        bad = 0
        for key, entry in self.vertices.items():
            t = key.split()
            flag, beta, ct = int(t[1]), float.fromhex(t[2]), float.fromhex(t[3])
            ops, v = parse_ops(t[4]), nums(t[5:9])
            pos = None
            if entry[0] is None or recompute:
                pos = vertex(apply_ops(ops)[0], beta, ct, v)
                check_vertex(ops, beta, ct, v, pos)
                if entry[0] is not None and entry[0] != pos:
                    print("differs:", key, file=sys.stderr)
                    bad += 1
                entry[0] = pos
            pos = entry[0]
            for ckey, out in entry[1].items():
                if out is None or recompute:
                    rgba = nums(ckey.split()[1:5])
                    got = colour(flag, beta, pos, rgba)
                    check_colour(flag, beta, pos, rgba, got)
                    if out is not None and out != got:
                        print("differs:", key, "|", ckey, file=sys.stderr)
                        bad += 1
                    entry[1][ckey] = got
        for key, out in self.normals.items():
            if out is None or recompute:
                t = key.split()
                ops, n = parse_ops(t[1]), nums(t[2:5])
                got = normal(apply_ops(ops)[1], n)
                check_normal(ops, n, got)
                if out is not None and out != got:
                    print("differs:", key, file=sys.stderr)
                    bad += 1
                self.normals[key] = got
        for key, out in self.times.items():
            if out is None or recompute:
                t = key.split()
                beta, ct, ops, v = float.fromhex(t[1]), float.fromhex(t[2]), parse_ops(t[3]), nums(t[4:7])
                got = vertex_time(apply_ops(ops)[0], beta, ct, v)
                check_time(ops, beta, ct, v, got)
                if out is not None and [got] != out:
                    print("differs:", key, file=sys.stderr)
                    bad += 1
                self.times[key] = [got]
        return bad

    def write(self, path):
        lines = ["# Expected outputs of libtarv. Made by make_golden.py beside this file; do not edit."]
        for key in sorted(self.vertices):
            out, cs = self.vertices[key]
            lines.append(key + " = " + " ".join(num(a) for a in out))
            lines.extend(ck + " = " + " ".join(num(a) for a in cs[ck]) for ck in sorted(cs))
        lines.extend(k + " = " + " ".join(num(a) for a in self.normals[k]) for k in sorted(self.normals))
        lines.extend(k + " = " + num(self.times[k][0]) for k in sorted(self.times))
        tmp = path + ".tmp"
        with open(tmp, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(tmp, path)


def main(argv):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tarv.golden")
    g = Golden()
    if os.path.exists(path):
        g.read(path)
    if len(argv) == 3 and argv[1] == "add":
        g.read(argv[2], requests=True)
        g.compute()
        g.write(path)
        return 0
    if len(argv) == 2 and argv[1] == "check":
        bad = g.compute(recompute=True)
        print("%d lines differ" % bad)
        return 1 if bad else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
