#!/usr/bin/python3
"""How far the colours a 256-colour terminal is sent lie from the colours
meant, as CIEDE2000 distances, computed here from the published formulas:
sRGB (IEC 61966-2-1) to CIE XYZ and CIELAB with the D65 white, and
CIEDE2000 as Sharma, Wu and Dalal give it ("The CIEDE2000 Color-Difference
Formula: Implementation Notes, Supplementary Test Data, and Mathematical
Observations", Color Research and Application 30, 2005).

  colour_distance.py [FILE]   lines "R G B N": an 8-bit colour and the xterm
                              palette index sent for it (16..255); prints
                              "mean D", "worst D" and "worst_line K" (from 0)
  colour_distance.py check    the paper's test pairs; prints "ok" or the
                              pairs that do not hold
"""
import math
import sys

CUBE = (0, 95, 135, 175, 215, 255)


def xterm_colour(index):
    """The colour xterm gives indexes 16..255: a 6 x 6 x 6 cube, then 24 greys."""
    if index >= 232:
        v = 8 + 10 * (index - 232)
        return v, v, v
    i = index - 16
    return CUBE[i // 36], CUBE[i // 6 % 6], CUBE[i % 6]


def srgb_to_lab(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b

    def f(t):
        d = 6.0 / 29.0
        return t ** (1.0 / 3.0) if t > d ** 3 else t / (3 * d * d) + 4.0 / 29.0

    fx, fy, fz = f(x / 0.95047), f(y / 1.0), f(z / 1.08883)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c_mean = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    g = 0.5 * (1 - math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if (a1p, b1) != (0, 0) else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if (a2p, b2) != (0, 0) else 0.0

    dl = l2 - l1
    dc = c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    elif abs(h2p - h1p) <= 180:
        dh = h2p - h1p
    elif h2p - h1p > 180:
        dh = h2p - h1p - 360
    else:
        dh = h2p - h1p + 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh) / 2)

    lp = (l1 + l2) / 2
    cp = (c1p + c2p) / 2
    if c1p * c2p == 0:
        hp = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hp = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hp = (h1p + h2p + 360) / 2
    else:
        hp = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hp - 30)) + 0.24 * math.cos(math.radians(2 * hp))
         + 0.32 * math.cos(math.radians(3 * hp + 6)) - 0.20 * math.cos(math.radians(4 * hp - 63)))
    d_theta = 30 * math.exp(-(((hp - 275) / 25) ** 2))
    rc = 2 * math.sqrt(cp ** 7 / (cp ** 7 + 25.0 ** 7))
    sl = 1 + 0.015 * (lp - 50) ** 2 / math.sqrt(20 + (lp - 50) ** 2)
    sc = 1 + 0.045 * cp
    sh = 1 + 0.015 * cp * t
    rt = -math.sin(math.radians(2 * d_theta)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))


# Pairs of the paper's test data (its table 1) with their distances.
PAIRS = [
    ((50.0000, 2.6772, -79.7751), (50.0000, 0.0000, -82.7485), 2.0425),
    ((50.0000, 3.1571, -77.2803), (50.0000, 0.0000, -82.7485), 2.8615),
    ((50.0000, 2.8361, -74.0200), (50.0000, 0.0000, -82.7485), 3.4412),
    ((50.0000, 0.0000, 0.0000), (50.0000, -1.0000, 2.0000), 2.3669),
    ((50.0000, 2.4900, -0.0010), (50.0000, -2.4900, 0.0009), 7.1792),
    ((50.0000, 2.4900, -0.0010), (50.0000, -2.4900, 0.0011), 7.2195),
    ((50.0000, 2.5000, 0.0000), (73.0000, 25.0000, -18.0000), 27.1492),
    ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
    ((22.7233, 20.0904, -46.6940), (23.0331, 14.9730, -42.5619), 2.0373),
    ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082),
]


def check():
    wrong = [(p, q, d, ciede2000(p, q)) for p, q, d in PAIRS if abs(ciede2000(p, q) - d) > 0.00005]
    wrong += [(q, p, d, ciede2000(q, p)) for p, q, d in PAIRS if abs(ciede2000(q, p) - d) > 0.00005]
    # sRGB white is L 100, a 0, b 0; pure red about (53.24, 80.09, 67.20).
    white, red = srgb_to_lab((255, 255, 255)), srgb_to_lab((255, 0, 0))
    if max(abs(white[0] - 100), abs(white[1]), abs(white[2])) > 0.01:
        wrong.append(("white", white))
    if max(abs(red[0] - 53.24), abs(red[1] - 80.09), abs(red[2] - 67.20)) > 0.02:
        wrong.append(("red", red))
    print("ok" if not wrong else "\n".join(map(str, wrong)))


def measure(lines):
    distances = []
    for line in lines:
        fields = line.split()
        if len(fields) != 4:
            continue
        r, g, b, index = map(int, fields)
        distances.append(ciede2000(srgb_to_lab((r, g, b)), srgb_to_lab(xterm_colour(index))))
    worst = max(range(len(distances)), key=distances.__getitem__)
    print("mean %.4f" % (sum(distances) / len(distances)))
    print("worst %.4f" % distances[worst])
    print("worst_line %d" % worst)


if len(sys.argv) > 1 and sys.argv[1] == "check":
    check()
else:
    measure(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
