#!/usr/bin/python3
"""Reads a recording with Python's wave module, independently of ZEB's code.

  wav_probe.py header WAV
      prints: channels sample-width rate frames
  wav_probe.py changes WAV
      prints the header line, then "frame left right" for the first frame and
      every frame whose value differs from the frame before
  wav_probe.py compare WAV SAMPLES RATE
      SAMPLES holds unsigned 8-bit samples that should have played at RATE.
      Finds where the sound starts and ends in the recording (its first and
      last sample off the zero line), measures the rate it played at, reads
      the recording back at that rate (at the best of a few sub-frame
      alignments) and counts the samples that match.
      prints: measured-rate matched compared first-frame last-frame
"""
import math
import sys
import wave


def read(path):
    with wave.open(path, "rb") as w:
        header = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
        data = w.readframes(w.getnframes())
    channels, width = header[0], header[1]
    assert width == 2, "16-bit expected"
    step = channels * 2
    left = [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), step)]
    right = [int.from_bytes(data[i + 2:i + 4], "little", signed=True) for i in range(0, len(data), step)] \
        if channels > 1 else left
    return header, left, right


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "header":
        # Any PCM WAV: only its header is read.
        with wave.open(path, "rb") as w:
            print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
        return
    header, left, right = read(path)
    if mode == "changes":
        print(*header)
        for i in range(len(left)):
            if i == 0 or left[i] != left[i - 1] or right[i] != right[i - 1]:
                print(i, left[i], right[i])
    elif mode == "compare":
        samples = open(sys.argv[3], "rb").read()
        rate = int(sys.argv[4])
        out_rate = header[2]
        if left != right:
            print("channels differ")
            return
        # 127 and 128 are the zero line (the player's tail is 127s).
        loud = [i for i, s in enumerate(samples) if s not in (127, 128)]
        heard = [i for i, v in enumerate(left) if v not in (0, -256)]
        if not loud or not heard:
            print(0, 0, 0, 0, 0)
            return
        first, last = loud[0], loud[-1]
        start, end = heard[0], heard[-1]
        # Each sample is held until the next: sample "first" begins within
        # the frame before "start", sample "last" ends within the frame after
        # "end". Both ends are known to a frame, so the alignment (where the
        # first sample begins, how many frames a sample lasts) is searched in
        # fractions of a frame around them, on every sample (every 50th of long
        # sounds), and the best is then counted on all of them.
        count = last + 1 - first

        def matches(origin, length, step):
            hits = 0
            for i in range(first, last + 1, step):
                # The first frame at or after the sample's start holds it.
                frame = math.ceil(origin + (i - first) * length - 1e-9)
                if 0 <= frame < len(left) and (left[frame] >> 8) + 128 == samples[i]:
                    hits += 1
            return hits

        candidates = [(start - o / 16, (end + 1 - start + d / 8) / count)
                      for o in range(0, 16) for d in range(-8, 9)]
        # Short sounds are searched on every sample: a sparse probe can pick
        # an alignment that is off by a fraction of a frame.
        step = max(1, min(50, count // 2000))
        origin, length = max(candidates, key=lambda c: matches(c[0], c[1], step))
        print("%.3f" % (out_rate / length), matches(origin, length, 1), count, start, end)
    else:
        sys.exit("unknown mode")


main()
