#!/usr/bin/python3
"""Standard MIDI files for the music tests, read and written with mido,
independently of ZEB's own code.

lengths WAD   one line per music lump that is a MIDI file: its name, the
              seconds from the start to the end of its longest track and to
              its first note by its tempo map.
"""
import io
import struct
import sys

import mido


def wad_lumps(path, prefix):
    data = open(path, "rb").read()
    _, count, offset = struct.unpack_from("<4sii", data, 0)
    for i in range(count):
        lump_offset, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        name = name.split(b"\0", 1)[0].decode("latin-1")
        if name.startswith(prefix):
            yield name, data[lump_offset:lump_offset + size]


def lengths(wad):
    for name, lump in wad_lumps(wad, "D_"):
        if lump[:4] != b"MThd":
            continue
        now, first = 0.0, None
        for message in mido.MidiFile(file=io.BytesIO(lump)):
            now += message.time
            if first is None and message.type == "note_on" and message.velocity > 0:
                first = now
        print(name, "%.6f" % now, "%.6f" % first)


if __name__ == "__main__":
    {"lengths": lengths}[sys.argv[1]](*sys.argv[2:])
