"""PIL's GIF and PCX encoders and decoders on the images the C++ benchmark
image_codecs uses: the same noise, one colour, TITLEPIC, and every sprite of
freedoom2.wad drawn over colour 247. Prints JSON: processor seconds per
operation and bytes written."""
import io
import json
import os
import struct
import sys
import tempfile
import time
import timeit

from PIL import Image

WAD = "/usr/share/games/doom/freedoom2.wad"
wad = open(WAD, "rb").read()
count, offset = struct.unpack_from("<ii", wad, 4)
entries = [struct.unpack_from("<ii8s", wad, offset + 16 * i) for i in range(count)]
playpal = next(wad[o:o + 768] for o, s, n in entries if n.rstrip(b"\0") == b"PLAYPAL")
palette = list(bytes(v // 4 * 4 + 3 for v in playpal))
palette[247 * 3:247 * 3 + 3] = [3, 255, 255]


def draw(data):
    """A picture lump drawn over 247, as the export draws it."""
    w, h = struct.unpack_from("<hh", data)
    out = bytearray([247]) * (w * h)
    for c in range(w):
        at = struct.unpack_from("<I", data, 8 + 4 * c)[0]
        while data[at] != 0xFF:
            top, n = data[at], data[at + 1]
            for k in range(n):
                if top + k < h:
                    out[(top + k) * w + c] = data[at + 3 + k]
            at += n + 4
    im = Image.frombytes("P", (w, h), bytes(out))
    im.putpalette(palette)
    return im


def image(w, h, data):
    im = Image.frombytes("P", (w, h), bytes(data))
    im.putpalette(palette)
    return im


x = 1
noise = bytearray(64000)
for i in range(64000):
    x = (x * 1103515245 + 12345) & 0xFFFFFFFF
    noise[i] = (x >> 16) & 255
lump = lambda name: next(wad[o:o + s] for o, s, n in entries if n.rstrip(b"\0") == name)
screens = [image(320, 200, noise), image(320, 200, bytes([96]) * 64000), draw(lump(b"TITLEPIC"))]

sprites, inside = [], False
for o, s, n in entries:
    n = n.rstrip(b"\0")
    if n == b"S_START":
        inside = True
    elif n == b"S_END":
        inside = False
    elif inside and s >= 8:
        w, h = struct.unpack_from("<hh", wad, o)
        if 1 <= w <= 320 and 1 <= h <= 200:
            sprites.append(draw(wad[o:o + s]))

folder = tempfile.mkdtemp(dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
OPTIONS = {"GIF": {"optimize": False, "interlace": False}, "PCX": {}}


def save(im, fmt):
    path = os.path.join(folder, "p." + fmt.lower())
    im.save(path, fmt, **OPTIONS[fmt])
    return os.path.getsize(path)


def per_call(fn, minimum=0.5):
    number, total = 1, 0.0
    while True:
        # Processor time, as the C++ side reports, so that other work on a
        # shared machine does not count.
        total = min(timeit.repeat(fn, number=number, repeat=3, timer=time.process_time))
        if total >= minimum / 3:
            return total / number
        number *= 2


results = {}
for fmt in ("GIF", "PCX"):
    for arg, im in enumerate(screens):
        results["%sEncode320x200/%d" % (fmt.capitalize(), arg)] = {"seconds": per_call(lambda: save(im, fmt)),
                                                      "bytes": save(im, fmt)}
        path = os.path.join(folder, "d." + fmt.lower())
        im.save(path, fmt, **OPTIONS[fmt])

        def decode():
            with Image.open(path) as d:
                d.load()
        results["%sDecode320x200/%d" % (fmt.capitalize(), arg)] = {"seconds": per_call(decode)}
    results["%sEncodeAllSprites" % fmt.capitalize()] = {"seconds": per_call(lambda: [save(s, fmt) for s in sprites], 2.0),
                                           "bytes": sum(save(s, fmt) for s in sprites), "sprites": len(sprites)}
for name in os.listdir(folder):
    os.remove(os.path.join(folder, name))
os.rmdir(folder)
json.dump(results, sys.stdout)
