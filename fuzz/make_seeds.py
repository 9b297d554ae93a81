"""Writes the seed corpora of the fuzz targets into the folder given: a few
Freedoom pictures and flats for the drawer, small PIL-written GIF and PCX
files for the readers."""
import io
import os
import struct
import sys

from PIL import Image

out = sys.argv[1]
wad_path = sys.argv[2]
for name in ("picture_drawer_fuzzer", "gif_reader_fuzzer", "pcx_reader_fuzzer", "sound_reader_fuzzer",
             "texture_reader_fuzzer"):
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


# Sounds: WAV files as Python's wave module writes them (8-bit mono, 16-bit
# stereo, one with a LIST chunk before the data) and a small VOC file.
import wave


def wav_bytes(channels, width, rate, frames, extra_chunk=b""):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(bytes((i * 7) & 255 for i in range(frames * channels * width)))
    data = buffer.getvalue()
    if extra_chunk:
        at = data.index(b"data")
        data = data[:at] + extra_chunk + data[at:]
        data = data[:4] + struct.pack("<I", len(data) - 8) + data[8:]
    return data


put("sound_reader_fuzzer", "mono8.wav", wav_bytes(1, 1, 11025, 50))
put("sound_reader_fuzzer", "stereo16.wav", wav_bytes(2, 2, 22050, 40))
put("sound_reader_fuzzer", "list.wav", wav_bytes(1, 1, 11025, 30, b"LIST\x05\0\0\0INFOx\0"))
voc = b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010A, 0x1129)
samples = bytes(range(0, 250, 5))
voc += bytes([1]) + struct.pack("<I", len(samples) + 2)[:3] + bytes([166, 0]) + samples + b"\0"
put("sound_reader_fuzzer", "sound.voc", voc)


# Texture resources: a PNAMES part (its length in the first two bytes) and
# a texture resource, cut from Freedoom's to a few textures.
lumps = {raw.rstrip(b"\0").decode("latin1"): wad[at:at + size] for at, size, raw in entries}
pnames = lumps["PNAMES"][:4 + 8 * 40]
pnames = struct.pack("<i", 40) + pnames[4:]
texture1 = lumps["TEXTURE1"]
for first, n in ((0, 3), (10, 6), (200, 2)):
    positions = struct.unpack_from("<%di" % n, texture1, 4 + 4 * first)
    body = b"".join(texture1[p:p + 22 + 10 * struct.unpack_from("<h", texture1, p + 20)[0]] for p in positions)
    records, at = [], 4 + 4 * n
    for p in positions:
        records.append(at)
        at += 22 + 10 * struct.unpack_from("<h", texture1, p + 20)[0]
    resource = struct.pack("<i", n) + struct.pack("<%di" % n, *records) + body
    put("texture_reader_fuzzer", "textures%d" % first, struct.pack("<H", len(pnames)) + pnames + resource)
