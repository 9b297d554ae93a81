#!/usr/bin/python3
"""Real PCX pictures for the viewer's tests and benchmark, and the check of
its screenshots against PIL's decoding of the same files.

  make DIR            the test pictures (PIL, netpbm's ppmtopcx, zeb's export)
  sprites DIR         every sprite of freedoom2.wad as zeb's export writes it
  check DIR SHOTS     each PCX of DIR (name order) against SHOTS/razodar-NNNN.png

zeb's export writes the picture drawn over colour 247 (cyan in the file),
bytes per line = width, runs of at most 63 and the Doom palette scaled
v * 4 + 3; the writer here follows that byte format.
"""
import io
import os
import struct
import subprocess
import sys

from PIL import Image

WAD = "/usr/share/games/doom/freedoom2.wad"


class Wad:
    def __init__(self, path=WAD):
        self.data = open(path, "rb").read()
        count, offset = struct.unpack_from("<ii", self.data, 4)
        self.lumps = []
        for i in range(count):
            at, size, name = struct.unpack_from("<ii8s", self.data, offset + 16 * i)
            self.lumps.append((name.rstrip(b"\0").decode("latin-1"), at, size))

    def lump(self, name):
        return next(self.data[a:a + s] for n, a, s in self.lumps if n == name)

    def between(self, first, last):
        names = [n for n, _, _ in self.lumps]
        start, end = names.index(first), names.index(last)
        return [(n, self.data[a:a + s]) for n, a, s in self.lumps[start + 1:end] if s > 0]


def doom_picture(data, background):
    """A picture lump as width, height and indexed pixels over background."""
    w, h = struct.unpack_from("<hh", data)
    out = bytearray([background]) * (w * h)
    for c in range(w):
        at = struct.unpack_from("<I", data, 8 + 4 * c)[0]
        while data[at] != 0xFF:
            top, n = data[at], data[at + 1]
            for k in range(n):
                if top + k < h:
                    out[(top + k) * w + c] = data[at + 3 + k]
            at += n + 4
    return w, h, bytes(out)


def dac_palette(wad):
    """PLAYPAL's first palette as the 6-bit DAC holds it."""
    return [v >> 2 for v in wad.lump("PLAYPAL")[:768]]


def zeb_pcx(width, height, pixels, dac):
    """The bytes zeb's PCX export writes."""
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", header, 8, width - 1, height - 1, width, height)
    header[65] = 1
    struct.pack_into("<H", header, 66, width)
    out = bytearray(header)
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        x = 0
        while x < width:
            value = row[x]
            end = x + 1
            while end < min(width, x + 63) and row[end] == value:
                end += 1
            if end - x > 1 or value >= 0xC0:
                out += bytes([0xC0 + end - x, value])
            else:
                out.append(value)
            x = end
    out.append(12)
    out += bytes(v * 4 + 3 for v in dac)
    return bytes(out)


def export_dac(wad):
    dac = dac_palette(wad)
    dac[247 * 3:247 * 3 + 3] = [0, 63, 63]
    return dac


def pil_image(width, height, pixels, dac):
    im = Image.frombytes("P", (width, height), pixels)
    im.putpalette([v * 4 for v in dac])
    return im


def make(folder):
    wad = Wad()
    dac = dac_palette(wad)
    export = export_dac(wad)
    os.makedirs(folder, exist_ok=True)
    w, h, title = doom_picture(wad.lump("TITLEPIC"), 0)
    sprites = wad.between("S_START", "S_END")
    odd = next(doom_picture(d, 247) for n, d in sprites if doom_picture(d, 247)[0] % 2 == 1)
    flat = wad.between("F_START", "F_END")[0][1][:4096]

    def save(name, im):
        im.save(os.path.join(folder, name), format="PCX")

    # Independent writer: PIL (rows padded to an even length).
    save("a01title.pcx", pil_image(w, h, title, dac))
    save("a02tall.pcx", pil_image(320, 201, title + title[:320], dac))
    save("a03one.pcx", pil_image(1, 1, bytes([200]), dac))
    save("a04odd.pcx", pil_image(odd[0], odd[1], odd[2], export))
    # No palette: PIL's file without its last 769 bytes; shown in the
    # palette of the file before it.
    buffer = io.BytesIO()
    pil_image(odd[0], odd[1], odd[2], export).save(buffer, format="PCX")
    open(os.path.join(folder, "a05nopal.pcx"), "wb").write(buffer.getvalue()[:-769] + b"\0")
    # netpbm: a true-colour picture quantised to 256 colours.
    rgb = pil_image(w, h, title, dac).convert("RGB").resize((300, 180)).rotate(7)
    ppm = io.BytesIO()
    rgb.save(ppm, format="PPM")
    quantised = subprocess.run(["pnmquant", "256"], input=ppm.getvalue(), capture_output=True, check=True).stdout
    pcx = subprocess.run(["ppmtopcx", "-8bit"], input=quantised, capture_output=True, check=True).stdout
    open(os.path.join(folder, "b01netpbm.pcx"), "wb").write(pcx)
    # zeb's export: a sprite, a flat and the title picture.
    sprite = doom_picture(sprites[0][1], 247)
    open(os.path.join(folder, "c01sprite.pcx"), "wb").write(zeb_pcx(*sprite, export))
    open(os.path.join(folder, "c02flat.pcx"), "wb").write(zeb_pcx(64, 64, flat, export))
    open(os.path.join(folder, "c03title.pcx"), "wb").write(zeb_pcx(w, h, title, export))


def sprites(folder):
    wad = Wad()
    export = export_dac(wad)
    os.makedirs(folder, exist_ok=True)
    for name, data in wad.between("S_START", "S_END"):
        w, h, pixels = doom_picture(data, 247)
        # The export draws into a 320 x 200 bitmap.
        cw, ch = min(w, 320), min(h, 200)
        pixels = b"".join(pixels[y * w:y * w + cw] for y in range(ch))
        name = name.replace("\\", "_").replace("[", "_").replace("]", "_")
        open(os.path.join(folder, name.lower() + ".pcx"), "wb").write(zeb_pcx(cw, ch, pixels, export))


def has_palette(data):
    return len(data) >= 769 and data[-769] == 12


def check(folder, shots):
    names = sorted(n for n in os.listdir(folder) if n.lower().endswith(".pcx"))
    failures = 0
    previous = None
    for number, name in enumerate(names, 1):
        path = os.path.join(folder, name)
        data = open(path, "rb").read()
        source = Image.open(path)
        source.load()
        w, h = source.size
        if has_palette(data):
            palette = [v >> 2 for v in source.getpalette()[:768]]
            palette += [0] * (768 - len(palette))
        else:
            palette = previous
        previous = palette
        shot = Image.open(os.path.join(shots, "razodar-%04d.png" % number))
        problems = []
        if shot.mode != "P" or shot.size != (320, 400 if h > 200 else 200):
            problems.append("screenshot %s %s" % (shot.mode, shot.size))
        else:
            got = shot.tobytes()
            want = source.tobytes()
            for y in range(shot.size[1]):
                row = got[y * 320:(y + 1) * 320]
                expected = want[y * w:(y + 1) * w] + bytes(320 - w) if y < h else bytes(320)
                if row != expected:
                    x = next(i for i in range(320) if row[i] != expected[i])
                    problems.append("pixel %d,%d is %d, not %d" % (x, y, row[x], expected[x]))
                    break
            shown = [v >> 2 for v in shot.getpalette()[:768]]
            if shown != palette:
                i = next(i for i in range(768) if shown[i] != palette[i])
                problems.append("palette entry %d: %s, not %s" % (i // 3, shown[i // 3 * 3:i // 3 * 3 + 3],
                                                                   palette[i // 3 * 3:i // 3 * 3 + 3]))
        for p in problems:
            print("%s: %s" % (name, p))
        failures += bool(problems)
    extra = os.path.join(shots, "razodar-%04d.png" % (len(names) + 1))
    if os.path.exists(extra):
        print("more screenshots than files")
        failures += 1
    print("%d of %d pictures as PIL decodes them" % (len(names) - failures, len(names)))
    return 1 if failures else 0


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2])
    elif command == "sprites":
        sprites(sys.argv[2])
    elif command == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
