#!/usr/bin/python3
"""Reads texture resources and composes textures for the tests, written from
the resource format and independent of ZEB's own code.

  list WAD LUMP            one line per texture: name width height patches
  outside WAD LUMP         names of textures with a patch partly outside the
                           rectangle, one per line
  compare WAD LUMP NAME PNG
                           composes NAME centred on a black 320 x 200 screen
                           and prints how many pixels of the indexed PNG
                           differ from it
  texture WAD LUMP NAME    the texture's record: name width height, then
                           one line per patch: patch-name x y
  pnames WAD -             the patch names, one per line
  lastuser WAD LUMP N      the last texture that uses patch number N
"""
import struct
import sys


def directory(data):
    count, offset = struct.unpack_from("<ii", data, 4)
    entries = []
    for i in range(count):
        at, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        entries.append((name.split(b"\0", 1)[0].decode("latin-1"), at, size))
    return entries


def lump(data, name):
    for entry_name, at, size in directory(data):
        if entry_name.upper() == name.upper():
            return data[at:at + size]
    raise SystemExit("no lump " + name)


def patch_names(data):
    pnames = lump(data, "PNAMES")
    (count,) = struct.unpack_from("<i", pnames, 0)
    return [pnames[4 + 8 * i:12 + 8 * i].split(b"\0", 1)[0].decode("latin-1") for i in range(count)]


def textures(resource):
    (count,) = struct.unpack_from("<i", resource, 0)
    result = []
    for i in range(count):
        (at,) = struct.unpack_from("<i", resource, 4 + 4 * i)
        name = resource[at:at + 8].split(b"\0", 1)[0].decode("latin-1")
        width, height, n = struct.unpack_from("<hh4xh", resource, at + 12)
        patches = [struct.unpack_from("<hhH", resource, at + 22 + 10 * k) for k in range(n)]
        result.append((name, width, height, patches))
    return result


def compose(data, texture, names):
    """The 320 x 200 screen of palette indices with the texture centred."""
    entries = {}
    for entry_name, at, size in directory(data):
        entries[entry_name.upper()] = (at, size)  # the last of a name counts
    _, width, height, patches = texture
    x0, y0 = int((320 - width) / 2), int((200 - height) / 2)
    screen = bytearray(320 * 200)
    for px, py, number in patches:
        at, size = entries[names[number].upper()]
        picture = data[at:at + size]
        pw, _ph = struct.unpack_from("<hh", picture, 0)
        for c in range(pw):
            x = x0 + px + c
            (post,) = struct.unpack_from("<I", picture, 8 + 4 * c)
            while picture[post] != 0xFF:
                top, length = picture[post], picture[post + 1]
                for k in range(length):
                    y = y0 + py + top + k
                    if x0 <= x < x0 + width and y0 <= y < y0 + height and 0 <= x < 320 and 0 <= y < 200:
                        screen[y * 320 + x] = picture[post + 3 + k]
                post += length + 4
    return screen


def main():
    command, wad, lump_name = sys.argv[1:4]
    data = open(wad, "rb").read()
    if command == "pnames":
        print("\n".join(patch_names(data)))
        return
    resource = lump(data, lump_name)
    all_textures = textures(resource)
    if command == "list":
        for name, width, height, patches in all_textures:
            print(name, width, height, len(patches))
    elif command == "outside":
        names = patch_names(data)
        entries = {n.upper(): (at, size) for n, at, size in directory(data)}
        for name, width, height, patches in all_textures:
            for px, py, number in patches:
                at, _ = entries[names[number].upper()]
                pw, ph = struct.unpack_from("<hh", data, at)
                if px < 0 or py < 0 or px + pw > width or py + ph > height:
                    print(name)
                    break
    elif command == "compare":
        from PIL import Image
        texture = next(t for t in all_textures if t[0] == sys.argv[4])
        screen = compose(data, texture, patch_names(data))
        image = Image.open(sys.argv[5])
        assert image.mode == "P" and image.size == (320, 200)
        shown = image.tobytes()
        print(sum(1 for a, b in zip(screen, shown) if a != b))
    elif command == "lastuser":
        users = [t[0] for t in all_textures if any(p[2] == int(sys.argv[4]) for p in t[3])]
        print(users[-1] if users else "")
    elif command == "texture":
        names = patch_names(data)
        texture = next(t for t in all_textures if t[0] == sys.argv[4])
        print(texture[0], texture[1], texture[2])
        for px, py, number in texture[3]:
            print(names[number], px, py)


main()
