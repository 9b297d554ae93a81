"""Writes the seed corpora of the fuzz targets into the folder given: a few
Freedoom pictures and flats for the drawer, small PIL-written GIF and PCX
files for the readers, Freedoom's shortest MIDI tracks and a small MUS score
for the music player."""
import io
import os
import struct
import sys

from PIL import Image

out = sys.argv[1]
wad_path = sys.argv[2]
for name in ("picture_drawer_fuzzer", "gif_reader_fuzzer", "pcx_reader_fuzzer", "music_score_fuzzer"):
    os.makedirs(os.path.join(out, name), exist_ok=True)


def put(target, name, data):
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


# Pictures and flats: the first byte selects kind, settings and placement.
wad = open(wad_path, "rb").read()
count, offset = struct.unpack_from("<ii", wad, 4)
entries = [struct.unpack_from("<ii8s", wad, offset + 16 * i) for i in range(count)]
pictures = flats = 0
for at, size, raw in entries:
    name = raw.rstrip(b"\0").decode("latin1")
    data = wad[at:at + size]
    if size in (4096, 4160) and flats < 3:
        put("picture_drawer_fuzzer", name, bytes([1 + 16 * flats]) + data)
        flats += 1
    elif name.startswith("D_") and size < 16384 and data[:4] == b"MThd":
        put("music_score_fuzzer", name, data)
    elif 8 < size < 3000 and pictures < 12:
        w, h = struct.unpack_from("<hh", data)
        if 1 <= w <= 320 and 1 <= h <= 200:
            put("picture_drawer_fuzzer", name, bytes([pictures * 18 % 256 & ~1]) + data)
            pictures += 1

# 256-colour images as PIL writes them.
for i, (w, h) in enumerate(((1, 1), (16, 8), (37, 21))):
    im = Image.frombytes("P", (w, h), bytes((x * 7 + i) % 256 for x in range(w * h)))
    im.putpalette([(k * 3 + c) % 256 for k in range(256) for c in range(3)])
    for fmt, target, extra in (("GIF", "gif_reader_fuzzer", {"optimize": False, "interlace": False}),
                               ("PCX", "pcx_reader_fuzzer", {})):
        buf = io.BytesIO()
        im.save(buf, fmt, **extra)
        put(target, "seed%d.%s" % (i, fmt.lower()), buf.getvalue())
    buf = io.BytesIO()
    im.save(buf, "GIF", optimize=False, interlace=False, transparency=3)
    put("gif_reader_fuzzer", "seed%d-89a.gif" % i, buf.getvalue())

# A MUS score: instrument change, a note with its volume, pitch wheel, volume
# and pan controllers, a release, delays of one and two bytes, the end.
score = bytes([0x40, 0, 30, 0x10, 60 | 0x80, 100, 0x20, 160, 0x40, 3, 90, 0xC0, 4, 20, 0x81, 0x10,
               0x80, 60, 5, 0xE0])
put("music_score_fuzzer", "score.mus", b"MUS\x1a" + struct.pack("<HHHHHH", len(score), 16, 1, 0, 1, 0) + score)
