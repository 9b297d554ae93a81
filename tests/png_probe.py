"""Reads PNG files independently of ZEB: the chunks with a few lines of
Python (every CRC checked) and the pixels with PIL. Arguments are files or
folders (every .png in them, any case). For each file F it writes F.probe,
little-endian:

  width, height (32-bit each); bit depth, colour type, interlace (8-bit each)
  PLTE length (16-bit), PLTE padded to 768 bytes
  tRNS length (16-bit), tRNS padded to 256 bytes
  PIL's transparency: the one transparent index, -1 for none, -2 otherwise (16-bit)
  grAb: 1 when present (8-bit), x, y (32-bit signed), 1 when before IDAT (8-bit)
  PIL's mode as 4 bytes, then its pixel bytes (palette indices for mode P)
"""
import os
import struct
import sys
import zlib

from PIL import Image


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "bad CRC in %r" % kind
        yield kind, body
        at += 12 + length


def probe(name):
    data = open(name, "rb").read()
    found = {}
    order = []
    for kind, body in chunks(data):
        order.append(kind)
        found.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", found[b"IHDR"])
    plte = found.get(b"PLTE", b"")
    trns = found.get(b"tRNS", b"")
    grab = found.get(b"grAb")
    im = Image.open(name)
    im.load()
    transparency = im.info.get("transparency")
    pil_transparency = -1 if transparency is None else transparency if isinstance(transparency, int) else -2
    out = struct.pack("<IIBBB", width, height, depth, colour, interlace)
    out += struct.pack("<H", len(plte)) + plte.ljust(768, b"\0")
    out += struct.pack("<H", len(trns)) + trns.ljust(256, b"\0")
    out += struct.pack("<h", pil_transparency)
    if grab is not None and len(grab) == 8:
        before = order.index(b"grAb") < order.index(b"IDAT")
        out += struct.pack("<BiiB", 1, *struct.unpack(">ii", grab), before)
    else:
        out += struct.pack("<BiiB", 0, 0, 0, 0)
    out += im.mode.encode().ljust(4, b"\0") + im.tobytes()
    with open(name + ".probe", "wb") as f:
        f.write(out)


for argument in sys.argv[1:]:
    if os.path.isdir(argument):
        for entry in sorted(os.listdir(argument)):
            if entry.lower().endswith(".png"):
                probe(os.path.join(argument, entry))
    else:
        probe(argument)
