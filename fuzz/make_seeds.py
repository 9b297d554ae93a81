"""Writes the seed corpora of the fuzz targets into the folder given: a few
Freedoom pictures and flats for the drawer, small PIL-written GIF, PCX and
PNG files (every colour type, with a grAb chunk) for the readers, the openings
of Freedoom's shortest MIDI tracks and a small MUS score for the music player,
and speaker sounds.
Seeds are kept small: every input runs the whole target, and small seeds keep
the inputs libFuzzer makes from them small."""
import io
import os
import struct
import sys
import zlib

from PIL import Image

out = sys.argv[1]
wad_path = sys.argv[2]


def put(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


def read_number(data, at):
    """A MIDI variable-length number: its value and the position after it."""
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = value << 7 | byte & 0x7F
        if byte < 0x80:
            return value, at


def cut_track(events, limit, notes):
    """The events of a MIDI track that begin within its first limit bytes,
    up to the given number of note events (on or off), then an end of
    track: each note costs the player dozens of chip writes."""
    at = kept = 0
    status = 0
    while at < min(len(events), limit) and notes > 0:
        try:
            _, at = read_number(events, at)
            byte = events[at]
            if byte == 0xFF:
                kind = events[at + 1]
                length, at = read_number(events, at + 2)
                at += length
                if kind == 0x2F:
                    return events[:at]
            elif byte in (0xF0, 0xF7):
                length, at = read_number(events, at + 1)
                at += length
            else:
                if byte & 0x80:
                    status = byte
                    at += 1
                at += 1 if status >> 4 in (0xC, 0xD) else 2
                notes -= status >> 4 in (0x8, 0x9)
        except IndexError:
            break
        if at > len(events):
            break
        kept = at
    return events[:kept] + b"\0\xff\x2f\0"


def cut_midi(data, limit, notes):
    """A MIDI file with each track cut to its opening (every track's tempo,
    names, programs and controllers, and the first notes)."""
    header_length = struct.unpack_from(">I", data, 4)[0]
    result = data[:8 + header_length]
    at = 8 + header_length
    while at + 8 <= len(data):
        kind, length = struct.unpack_from(">4sI", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"MTrk":
            body = cut_track(body, limit, notes)
        result += kind + struct.pack(">I", len(body)) + body
        at += 8 + length
    return result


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
        put("music_score_fuzzer", name, cut_midi(data, 160, 4))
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
        if fmt == "PCX":
            put("razodar_pcx_fuzzer", "seed%d.pcx" % i, buf.getvalue())
    buf = io.BytesIO()
    im.save(buf, "GIF", optimize=False, interlace=False, transparency=3)
    put("gif_reader_fuzzer", "seed%d-89a.gif" % i, buf.getvalue())
    # Interlaced rows, and extensions that hold the byte 2Ch.
    buf = io.BytesIO()
    im.save(buf, "GIF", optimize=False, interlace=True, transparency=44, comment=b"x,y,z")
    put("gif_reader_fuzzer", "seed%d-int-note.gif" % i, buf.getvalue())
    # A PCX without its palette.
    buf = io.BytesIO()
    im.save(buf, "PCX")
    put("pcx_reader_fuzzer", "seed%d-nopal.pcx" % i, buf.getvalue()[:-769])



def viewer_pcx(width, height, rows):
    """A PCX of width x height whose rows are the bytes rows(y) gives."""
    pcx = bytearray(128)
    pcx[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HH", pcx, 8, width - 1, height - 1)
    pcx[65] = 1
    struct.pack_into("<H", pcx, 66, width)
    for y in range(height):
        pcx += rows(y)
    return bytes(pcx) + bytes([12]) + bytes(range(256)) * 3


# The viewer's 400-row screen (a narrow picture of 201 rows), and full-width
# rows in runs of 63 on the 200-row one.
put("razodar_pcx_fuzzer", "tall.pcx", viewer_pcx(8, 201, lambda y: bytes([0xC8, y % 256])))
put("razodar_pcx_fuzzer", "wide.pcx",
    viewer_pcx(320, 3, lambda y: bytes([0xFF, y]) * 5 + bytes([0xC5, y])))


def build_wad(kind, lumps):
    """A WAD of (name, data) pairs: header, data, directory at the end."""
    body = b""
    records = b""
    for name, data in lumps:
        records += struct.pack("<ii8s", 12 + len(body), len(data), name.encode("latin1"))
        body += data
    return kind + struct.pack("<ii", len(lumps), 12 + len(body)) + body + records


def lump(name, limit):
    for at, size, raw in entries:
        if raw.rstrip(b"\0").decode("latin1") == name:
            return wad[at:at + min(size, limit)]
    return b""


# Directories of real resources of every kind the classification knows.
kinds = [("THINGS", 200), ("POSSA1", 1500), ("FLOOR0_1", 4096), ("DSPISTOL", 1200), ("DPPISTOL", 200),
         ("D_RUNNIN", 800), ("DEMO1", 300), ("ENDOOM", 4000), ("PNAMES", 400), ("TEXTURE1", 600)]
put("wad_directory_fuzzer", "kinds.wad", build_wad(b"IWAD", [(n, lump(n, limit)) for n, limit in kinds]))
put("wad_directory_fuzzer", "empty.wad", build_wad(b"PWAD", []))
# The kinds named with counts: colour tables (one cut short), the texture
# resources, the instrument bank, and maps with their markers.
named = [("PLAYPAL", lump("PLAYPAL", 768 * 2 + 100)), ("COLORMAP", lump("COLORMAP", 256 * 3)),
         ("GENMIDI", lump("GENMIDI", 8 + 175 * 36)), ("TEXTURE2", lump("TEXTURE1", 40)), ("MAP01", b""),
         ("THINGS", lump("THINGS", 50)), ("LINEDEFS", lump("LINEDEFS", 14 * 5 + 3)), ("MAP02", b""),
         ("LINEDEFS", bytes(16 * 4)), ("BEHAVIOR", b"ACS\0" + bytes(12))]
put("wad_directory_fuzzer", "named.wad", build_wad(b"PWAD", named))

# Palettes and colour maps: whole, cut, and read from a WAD whose PLAYPAL
# colours the maps.
put("colour_table_fuzzer", "palettes", bytes([2, 5]) + lump("PLAYPAL", 768 * 4))
put("colour_table_fuzzer", "cut-palettes", bytes([2, 1]) + lump("PLAYPAL", 768 * 2 + 300))
put("colour_table_fuzzer", "maps", bytes([0, 33]) + lump("COLORMAP", 256 * 34))
put("colour_table_fuzzer", "cut-maps", bytes([0, 2]) + lump("COLORMAP", 256 * 3 + 17))
put("colour_table_fuzzer", "tables.wad",
    bytes([1, 3]) + build_wad(b"PWAD", [("COLORMAP", lump("COLORMAP", 256 * 5)), ("PLAYPAL", lump("PLAYPAL", 768))]))


# Undo journals of the fuzzer's G.WAD (zeb/journal/journal_entries.h has the
# layout): a complete change that made G.WAD out of a WAD whose second lump
# was named "C" and that was longer, the same cut off half-way, and one
# whose undo was begun.
def journal_entry(tag, payload):
    head = tag + struct.pack("<I", len(payload))
    return head + struct.pack("<I", zlib.crc32(head + payload)) + payload


def text(s):
    return bytes([len(s)]) + s


g_wad = build_wad(b"PWAD", [("A", bytes(range(16))), ("B", b"xyz")])
g_header, g_directory = g_wad[:12], g_wad[31:]
old_directory = g_directory[:24] + b"C" + g_directory[25:]
old_length = len(g_wad) + 40
begin = journal_entry(b"BEGN", text(b"G.WAD") + text(b"rename of C to B") + struct.pack("<q", old_length) +
                      bytes([12]) + g_header + struct.pack("<qI", 31, len(old_directory)) + old_directory)
keep = journal_entry(b"KEEP", struct.pack("<q", 12) + bytes(16))
head = journal_entry(b"HEAD", g_header)
done = journal_entry(b"DONE", struct.pack("<q", len(g_wad)) + g_header +
                     struct.pack("<I", zlib.crc32(g_header + g_directory)) + text(b"rename of C to B") + text(b"G.WAD"))
put("wad_directory_fuzzer", "journal-done.zuj", b"ZEBUNDO1" + begin + keep + head + done)
put("wad_directory_fuzzer", "journal-cut.zuj", b"ZEBUNDO1" + begin + keep + head)
put("wad_directory_fuzzer", "journal-undoing.zuj", b"ZEBUNDO1" + begin + keep + head + done +
    journal_entry(b"UNDO", b""))


def picture(width, height, columns, left=0, top=0):
    """A picture lump; columns(x) gives each column's posts as (top delta,
    pixels) pairs in the order they are stored."""
    table, body = b"", b""
    start = 8 + 4 * width
    for x in range(width):
        table += struct.pack("<I", start + len(body))
        for delta, pixels in columns(x):
            body += bytes([delta, len(pixels), pixels[:1][0] if pixels else 0]) + pixels
            body += bytes([pixels[-1] if pixels else 0])
        body += b"\xff"
    return struct.pack("<hhhh", width, height, left, top) + table + body


# Pictures beyond the 320 x 200 screen: a wide one of short columns, and a
# tall one whose posts below row 253 are placed by the tall-patch rule (an
# empty post steps to row 254, later deltas count from the step).
wide = picture(400, 12, lambda x: [(x % 7, bytes([x % 256]) * 3)], -5, 90)
tall = picture(3, 600, lambda x: [(10, bytes([40 + x]) * 5), (254, b""), (46 + x, bytes([80]) * 8),
                                  (200, bytes([96]) * 4)])
put("picture_drawer_fuzzer", "wide", bytes([0x40]) + wide)
put("picture_drawer_fuzzer", "tall", bytes([0xC0]) + tall)
put("wad_directory_fuzzer", "large.wad", build_wad(b"PWAD", [("SKYWIDE", wide), ("TALLPIC", tall)]))
# GIF and PCX files wider and taller than the screen.
for w, h in ((400, 3), (2, 260)):
    im = Image.frombytes("P", (w, h), bytes((x * 5) % 256 for x in range(w * h)))
    im.putpalette([(k * 3 + c) % 256 for k in range(256) for c in range(3)])
    for fmt, target in (("GIF", "gif_reader_fuzzer"), ("PCX", "pcx_reader_fuzzer")):
        buf = io.BytesIO()
        im.save(buf, fmt)
        put(target, "large%dx%d.%s" % (w, h, fmt.lower()), buf.getvalue())

# PWADs for the batch operations (first byte: 0 merge, 1 sprites, 2 flats,
# 3 cleaner): replacements of the fixed IWAD's sprites and flats, markers,
# and a resource of its own.
pwads = [
    build_wad(b"PWAD", [("TROOA1", bytes(range(40))), ("FLAT1", bytes(4096)), ("MYLUMP", b"hello")]),
    build_wad(b"PWAD", [("S_START", b""), ("POSSA1", bytes(30)), ("S_END", b""), ("F_START", b""),
                        ("FLAT2", bytes(range(256)) * 16), ("F_END", b"")]),
    build_wad(b"PWAD", [("NEWSPR", bytes(10))]) + bytes(64),
]
for op in range(4):
    for i, data in enumerate(pwads):
        put("batch_fuzzer", "op%d-%d.wad" % (op, i), bytes([op]) + data)

# Lumps into an existing PWAD, through the batch and one at a time: a script
# (count - 1, then a name choice and a size for each lump) before the file.
# The names pick the file's own records (from the fifth on), so that some
# replace records; a size above 200 makes a lump larger than a piece.
scripts = [bytes([3, 4, 10, 5, 0, 2, 30, 4, 7]), bytes([7, 0, 1, 1, 2, 2, 250, 4, 0, 5, 9, 6, 3, 7, 100, 2, 3])]
for i, data in enumerate(pwads + [build_wad(b"PWAD", [("THINGS", bytes(5)), ("A", bytes(3)), ("A", bytes(1))])]):
    for k, script in enumerate(scripts):
        put("pwad_batch_fuzzer", "pwad%d-%d.wad" % (i, k), script + data)
put("pwad_batch_fuzzer", "new.wad", bytes([8 + 2, 1, 10, 2, 0, 3, 5]))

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
# The same block of 4-bit ADPCM, which the reader refuses.
put("sound_reader_fuzzer", "adpcm.voc", voc[:31] + bytes([1]) + voc[32:])

# PC speaker sounds: Freedoom's pistol and shotgun, and one with silence and
# tones past the table.
put("speaker_sound_fuzzer", "dppistol.lmp", lump("DPPISTOL", 200))
put("speaker_sound_fuzzer", "dpshotgn.lmp", lump("DPSHOTGN", 200))
put("speaker_sound_fuzzer", "mixed.lmp", struct.pack("<HH", 0, 8) + bytes([0, 40, 40, 0, 127, 128, 255, 1]))
# A count smaller than the bytes behind the header.
put("speaker_sound_fuzzer", "extra.lmp", struct.pack("<HH", 0, 4) + bytes([40, 0, 60, 1, 90, 90, 90]))
# The same bytes as port writes, in pairs (0: 42h, 1: 43h, 2: 61h, 3: a
# wait): channel 2 set to a tone in mode 3 and heard, then to mode 0 with a
# latch of its count between the bytes, and the speaker off.
put("speaker_sound_fuzzer", "ports.bin", bytes([1, 0xB6, 0, 0x40, 0, 0x10, 2, 0x03, 3, 200,
                                                1, 0xB0, 0, 0x00, 1, 0x80, 0, 0x02, 3, 100, 2, 0x00, 3, 50]))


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
# A MUS score: instrument change, a note with its volume, pitch wheel, volume
# and pan controllers, a release, delays of one and two bytes, the end.
score = bytes([0x40, 0, 30, 0x10, 60 | 0x80, 100, 0x20, 160, 0x40, 3, 90, 0xC0, 4, 20, 0x81, 0x10,
               0x80, 60, 5, 0xE0])
put("music_score_fuzzer", "score.mus", b"MUS\x1a" + struct.pack("<HHHHHH", len(score), 16, 1, 0, 1, 0) + score)


# PNG files as PIL writes them in every colour type; the indexed one has a
# transparent entry and a grAb chunk after IHDR.
import zlib
for i, mode in enumerate(("P", "RGBA", "RGB", "L", "LA", "1", "I;16")):
    w, h = 13 + i, 7 + i
    im = Image.frombytes("L", (w, h), bytes((x * 11 + i) % 256 for x in range(w * h))).convert(mode)
    if mode == "P":
        im.putpalette([(k * 3 + c) % 256 for k in range(256) for c in range(3)])
    buf = io.BytesIO()
    im.save(buf, "PNG", **({"transparency": 5} if mode == "P" else {}))
    data = buf.getvalue()
    if mode == "P":
        body = struct.pack(">ii", -12, 40)
        data = data[:33] + struct.pack(">I", 8) + b"grAb" + body + struct.pack(">I", zlib.crc32(b"grAb" + body)) + data[33:]
    put("png_reader_fuzzer", "seed-%s.png" % mode.replace(";", ""), data)
    if mode == "P":
        # The same with the CRCs of grAb and tRNS wrong, and offsets that
        # need more than 16 bits in a second grAb.
        damaged = bytearray(data)
        for kind in (b"grAb", b"tRNS"):
            at = damaged.find(kind)
            length = struct.unpack(">I", damaged[at - 4:at])[0]
            damaged[at + 4 + length] ^= 0x5A
        far = struct.pack(">ii", 100000, -100000)
        far = struct.pack(">I", 8) + b"grAb" + far + struct.pack(">I", zlib.crc32(b"grAb" + far))
        put("png_reader_fuzzer", "seed-P-damaged.png", bytes(damaged[:33]) + far + bytes(damaged[33:]))


# The same score and a bare one for music transfer, with a short MIDI file.
put("music_transfer_fuzzer", "score.mus", b"MUS\x1a" + struct.pack("<HHHHHH", len(score), 16, 1, 0, 1, 0) + score)
put("music_transfer_fuzzer", "bare", score + bytes([0x30, 10, 0xC0, 8, 127, 0, 0xE0]))
put("music_transfer_fuzzer", "short.mid", lump("D_RUNNIN", 600))
# A track that cannot be read from its first event (running status without a
# status before it).
put("music_transfer_fuzzer", "damaged.mid", b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" +
    struct.pack(">I", 12) + bytes([0, 60, 100, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0, 0]))


# Maps: the first byte 0 reads five length-prefixed lumps, 1 a WAD file; the
# second chooses zoom and pan. Freedoom's MAP01 cut to its first records.
map_lumps = [("VERTEXES", 4 * 120), ("LINEDEFS", 14 * 100), ("SIDEDEFS", 30 * 100), ("SECTORS", 26 * 40),
             ("THINGS", 10 * 50)]
cut = [(name, lumps[name][:limit]) for name, limit in map_lumps]
put("map_drawer_fuzzer", "lumps", bytes([0, 0x48]) + b"".join(struct.pack("<H", len(d)) + d for _, d in cut))
put("map_drawer_fuzzer", "map.wad", bytes([1, 0x2C]) + build_wad(b"PWAD", [("MAP01", b"")] + cut[-1:] + cut[:-1]))

# The same records in Hexen's layout (first byte 2: lumps read as Hexen's),
# and a WAD whose map has a BEHAVIOR lump.
def hexen_linedefs(data):
    return b"".join(struct.pack("<HHHB5sHH", v1, v2, flags, special & 0xFF, bytes([tag & 0xFF, 0, 0, 0, 0]), front, back)
                    for v1, v2, flags, special, tag, front, back in struct.iter_unpack("<7H", data))


def hexen_things(data):
    return b"".join(struct.pack("<HhhhhHHB5s", 0, x, y, 0, angle, kind, flags, 0, bytes(5))
                    for x, y, angle, kind, flags in struct.iter_unpack("<hhhHH", data))


hexen = [(name, hexen_linedefs(d) if name == "LINEDEFS" else hexen_things(d) if name == "THINGS" else d)
         for name, d in cut]
put("map_drawer_fuzzer", "hexen-lumps", bytes([2, 0x48]) + b"".join(struct.pack("<H", len(d)) + d for _, d in hexen))
put("map_drawer_fuzzer", "hexen.wad",
    bytes([1, 0x2C]) + build_wad(b"PWAD", [("MAP01", b"")] + hexen[-1:] + hexen[:-1] + [("BEHAVIOR", b"ACS\0")]))

# Level WADs for F7 and F8 (the first byte picks the marker name wanted):
# one level, two of which the second is wanted, a Hexen-format one, and one
# whose lumps are doubled.
level = [("MAP01", b"")] + cut + [("SEGS", b""), ("SSECTORS", b""), ("NODES", b""), ("REJECT", b""), ("BLOCKMAP", b"")]
put("level_wad_fuzzer", "one.wad", bytes([0]) + build_wad(b"PWAD", level))
put("level_wad_fuzzer", "two.wad", bytes([1]) + build_wad(b"PWAD", [("MAP02", b"")] + cut + [("E1M1", b"")] + cut))
put("level_wad_fuzzer", "hexen.wad", bytes([2]) + build_wad(b"PWAD", [("MAP01", b"")] + hexen + [("BEHAVIOR", b"ACS\0")]))
put("level_wad_fuzzer", "doubled.wad", bytes([0]) + build_wad(b"IWAD", [("MAP01", b"")] + cut + cut[:1]))

# Levels into PWADs through the batch and one at a time: a name choice with
# its high bit set puts a level under that marker name (its size byte gives
# the sizes of its lumps, BEHAVIOR with an odd one), into a PWAD holding
# levels of those names.
levels = build_wad(b"PWAD", [("A", bytes(3)), ("MAP01", b""), ("THINGS", bytes(20)), ("LINEDEFS", bytes(28)),
                             ("B", bytes(2)), ("E1M1", b""), ("THINGS", bytes(10)), ("BEHAVIOR", bytes(4))])
for k, script in enumerate([bytes([3, 0x85, 40, 0, 3, 0x86, 21, 0x85, 251]),
                            bytes([2, 0x80, 12, 0x85, 7, 4, 9])]):
    put("pwad_batch_fuzzer", "levels%d.wad" % k, script + levels)

# The folder's texts: a wadinfo.txt with every kind of line, Freedoom's first
# textures as text, a PC speaker sound's tones.
put("folder_text_fuzzer", "wadinfo", b"\0# comment\n[levels]\nMAP01\n[lumps]\nPLAYPAL\n[sprites]\nS_START\n"
    b"POSSA1\t17\t50\nBAR1B0 = bar1b0~1 5 -7\nBAR1B0 *\nA%5CB\n[patches]\nWALL00\n[flats]\nFLOOR0_1\n")
put("folder_text_fuzzer", "textures", b"\1;Format of textures:\nAASHITTY\t64\t64\n*\tBODIES\t0\t0\n"
    b"BIGDOOR1 128 96\n*  W13_1  0 0\n*  W13_A  64 0\n; end\n")
put("folder_text_fuzzer", "speaker", b"\2" + b"".join(b"%d\n" % t for t in (0, 96, 97, 98, 0, 255, 1)))
