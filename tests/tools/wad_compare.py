#!/usr/bin/python3
"""Compares a WAD built from a folder with the WAD it was taken from, read
independently of ZEB's own code.

    wad_compare.py original.wad built.wad

Every resource of the original (markers aside) is looked for in the built
WAD under its name, in the same namespace (sprites, patches, flats or none),
the k-th of a name matched with the k-th; markers (names ending in _START
or _END) only delimit the namespaces. Pictures count as the same with
the same pixels and offsets, digitised sounds with the same samples and
rate, everything else only with the same bytes.

Prints one line per kind, "kind same bytes, same content, differing,
missing", then one line "differ NAME why" per resource that is not the
same, and "extra NAME" per resource of the built WAD that the original
lacks. Exits 1 when anything differs, is missing or is extra.
"""
import re
import struct
import sys

MARKER = re.compile(r"^[A-Z]{1,2}[0-9]?_(START|END)$")
NAMESPACES = {"S": "sprites", "SS": "sprites", "P": "patches", "PP": "patches", "F": "flats", "FF": "flats"}


def directory(path):
    data = open(path, "rb").read()
    count, offset = struct.unpack_from("<ii", data, 4)
    lumps = []
    space = None
    for i in range(count):
        at, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        name = name.split(b"\0", 1)[0].decode("latin-1").upper()
        # A marker by its name: deutex writes one that its folder lists as a
        # record with a size.
        if MARKER.match(name):
            head, _, end = name.partition("_")
            if head in NAMESPACES:
                space = NAMESPACES[head] if end == "START" else None
            continue
        lumps.append((space, name, data[at:at + size]))
    return lumps


def picture(lump):
    """(width, height, left, top, pixels) or None; pixels maps (x, y) to an index."""
    if len(lump) < 8:
        return None
    width, height, left, top = struct.unpack_from("<hhhh", lump, 0)
    if not (0 < width <= 4096 and 0 < height <= 4096) or 8 + 4 * width > len(lump):
        return None
    tall = height > 254
    pixels = {}
    for x in range(width):
        at = struct.unpack_from("<I", lump, 8 + 4 * x)[0]
        last = -1
        while True:
            if at >= len(lump):
                return None
            if lump[at] == 255:
                break
            if at + 3 >= len(lump):
                return None
            delta, length = lump[at], lump[at + 1]
            row = last + delta if tall and delta <= last else delta
            last = row
            if at + 4 + length > len(lump) or row + length > height:
                return None
            for k in range(length):
                pixels[(x, row + k)] = lump[at + 3 + k]
            at += 4 + length
    return width, height, left, top, pixels


def sound(lump):
    """(rate, samples) of a digitised sound, or None."""
    if len(lump) < 8:
        return None
    kind, rate, count = struct.unpack_from("<HHI", lump, 0)
    if kind != 3 or 8 + count > len(lump):
        return None
    return rate, lump[8:8 + count]


def kind_of(space, name, lump):
    if space is not None:
        return space
    if name.startswith("DS") and sound(lump) is not None:
        return "sounds"
    if lump[:4] == b"MUS\x1a" or lump[:4] == b"MThd":
        return "musics"
    if name in ("TEXTURE1", "TEXTURE2", "PNAMES"):
        return "textures"
    if picture(lump) is not None:
        return "graphics"
    return "lumps"


def main():
    original, built = directory(sys.argv[1]), directory(sys.argv[2])
    by_name = {}
    for space, name, lump in built:
        by_name.setdefault((space, name), []).append(lump)
    seen = {}
    counts = {}
    problems = []
    for space, name, lump in original:
        key = (space, name)
        k = seen.get(key, 0)
        seen[key] = k + 1
        kind = kind_of(space, name, lump)
        tally = counts.setdefault(kind, [0, 0, 0, 0])
        copies = by_name.get(key, [])
        if k >= len(copies):
            tally[3] += 1
            problems.append("differ %s missing" % name)
            continue
        other = copies[k]
        if other == lump:
            tally[0] += 1
            continue
        same = False
        if kind in ("sprites", "patches", "graphics"):
            a, b = picture(lump), picture(other)
            same = a is not None and b is not None and a[:4] == b[:4] and a[4] == b[4]
        elif kind == "sounds":
            a, b = sound(lump), sound(other)
            same = a is not None and a == b
        if same:
            tally[1] += 1
        else:
            tally[2] += 1
            problems.append("differ %s %s (%d bytes, built %d)" % (name, kind, len(lump), len(other)))
    for key, copies in sorted(by_name.items(), key=lambda item: (str(item[0][0]), item[0][1])):
        for _ in range(len(copies) - seen.get(key, 0)):
            problems.append("extra %s" % key[1])
    for kind in sorted(counts):
        print(kind, *counts[kind])
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)


main()
