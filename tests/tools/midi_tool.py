#!/usr/bin/python3
"""Standard MIDI files for the music tests, read and written with mido,
independently of ZEB's own code.

lengths WAD   one line per music lump that is a MIDI file: its name, the
              seconds from the start to the end of its longest track and to
              its first note by its tempo map.
notes FILE... one line per note event of each file, in order: the file,
              seconds from the start, channel, note, velocity (0: off).
write KIND FILE
              writes a MIDI file: "piece" a format 1 piece with a tempo
              change, a melody, drums and a program change; "format2" the
              same as format 2; "ports" 16 melodic channels on two ports;
              "long" more notes than a MUS score can hold.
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


def notes(*files):
    for path in files:
        now = 0.0
        for message in mido.MidiFile(path):
            now += message.time
            if message.type in ("note_on", "note_off"):
                velocity = message.velocity if message.type == "note_on" else 0
                print(path, "%.6f" % now, message.channel, message.note, velocity)


def piece(midi_type):
    midi = mido.MidiFile(type=midi_type, ticks_per_beat=96)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=400000, time=384))
    melody = mido.MidiTrack()
    melody.append(mido.Message("program_change", channel=0, program=79, time=0))
    for i, note in enumerate([60, 62, 64, 65, 67, 69, 71, 72]):
        melody.append(mido.Message("note_on", channel=0, note=note, velocity=100, time=0 if i == 0 else 24))
        melody.append(mido.Message("note_off", channel=0, note=note, velocity=64, time=72))
    drums = mido.MidiTrack()
    for i in range(8):
        drums.append(mido.Message("note_on", channel=9, note=36, velocity=110, time=48 if i == 0 else 40))
        drums.append(mido.Message("note_on", channel=9, note=36, velocity=0, time=8))
    midi.tracks.extend([conductor, melody, drums])
    return midi


def ports():
    midi = mido.MidiFile(type=1, ticks_per_beat=96)
    for port in (0, 1):
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("midi_port", port=port, time=0))
        for channel in range(16):
            if channel != 9:
                track.append(mido.Message("note_on", channel=channel, note=60, velocity=90, time=0))
        track.append(mido.Message("note_off", channel=0, note=60, time=96))
        midi.tracks.append(track)
    return midi


def long_piece():
    midi = mido.MidiFile(type=0, ticks_per_beat=96)
    track = mido.MidiTrack()
    for i in range(12000):
        track.append(mido.Message("note_on", channel=i % 8, note=40 + i % 40, velocity=90, time=1))
        track.append(mido.Message("note_off", channel=i % 8, note=40 + i % 40, time=1))
    midi.tracks.append(track)
    return midi


def write(kind, path):
    if kind == "piece":
        midi = piece(1)
    elif kind == "format2":
        midi = piece(2)
    elif kind == "ports":
        midi = ports()
    else:
        midi = long_piece()
    midi.save(path)


if __name__ == "__main__":
    {"lengths": lengths, "notes": notes, "write": write}[sys.argv[1]](*sys.argv[2:])
