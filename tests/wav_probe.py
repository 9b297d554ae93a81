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
      the recording back at that rate and counts the samples that match.
      prints: measured-rate matched compared first-frame last-frame
"""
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
    header, left, right = read(path)
    if mode == "header":
        print(*header)
    elif mode == "changes":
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
        loud = [i for i, s in enumerate(samples) if s != 128]
        heard = [i for i, v in enumerate(left) if v != 0]
        if not loud or not heard:
            print("silent", len(loud), len(heard))
            return
        first, last = loud[0], loud[-1]
        start, end = heard[0], heard[-1]
        # The sound holds each sample until the next one: sample "first"
        # begins just before output frame "start", sample "last" ends just
        # after frame "end".
        measured = (last + 1 - first) * out_rate / (end + 1 - start) if end > start else 0
        matched = 0
        for i in range(first, last + 1):
            frame = start + int((i - first + 0.5) * out_rate / measured)
            if frame < len(left) and (left[frame] >> 8) + 128 == samples[i]:
                matched += 1
        print("%.3f" % measured, matched, last + 1 - first, start, end)
    else:
        sys.exit("unknown mode")


main()
