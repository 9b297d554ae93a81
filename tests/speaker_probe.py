#!/usr/bin/python3
"""Checks PC speaker sounds in a WAV file, independently of ZEB's code: read
with Python's wave module, pitch from zero crossings.

  speaker_probe.py CASES

Every line of CASES is "WAV FROM TO START TONES": the frames FROM to TO
(exclusive; -1 for the end of the file) of the WAV hold one playback of the
tone bytes TONES (hexadecimal); START is the frame where its first step
begins, or "find" to take it from the first frame off the zero line. The
steps follow each other at the timer's pace nearest to 140 a second (8523
counts of 1,193,182 Hz). Every step whose tone is 0, or past the table, must
be silent; every other step must sound at 1,193,182 / divisor Hz within 1 %,
measured from its zero crossings with linear interpolation, 2 frames inside
each end of the step. After the last step the stretch must be silent.

For each line prints:
  bad tone-steps silent-steps start last-loud-error end-error-ms peak
bad: steps that fail (described on stderr); last-loud-error: frames between
the end of the last sounding step and the end of the last frame heard;
end-error-ms: how long after the last step the stretch ends; peak: the
largest level heard, on the scale of the file (8-bit files around 128).
"""
import array
import math
import sys
import wave

# The speaker divisor table of the game's sound library, as published in
# "Doom PC speaker file format description" (Simon Howard and Andrew Apted,
# 2007), section 2-4.
DIVISORS = [
    0, 6818, 6628, 6449, 6279, 6087, 5906, 5736, 5575, 5423, 5279, 5120, 4971, 4830, 4697, 4554,
    4435, 4307, 4186, 4058, 3950, 3836, 3728, 3615, 3519, 3418, 3323, 3224, 3131, 3043, 2960, 2875,
    2794, 2711, 2633, 2560, 2485, 2415, 2348, 2281, 2213, 2153, 2089, 2032, 1975, 1918, 1864, 1810,
    1757, 1709, 1659, 1612, 1565, 1521, 1478, 1435, 1395, 1355, 1316, 1280, 1242, 1207, 1173, 1140,
    1107, 1075, 1045, 1015, 986, 959, 931, 905, 879, 854, 829, 806, 783, 760, 739, 718,
    697, 677, 658, 640, 621, 604, 586, 570, 553, 538, 522, 507, 493, 479, 465, 452,
    439, 427, 415, 403, 391, 380, 369, 359, 348, 339, 329, 319, 310, 302, 293, 285,
    276, 269, 261, 253, 246, 239, 232, 226, 219, 213, 207, 201, 195, 190, 184, 179,
]
TIMER_HZ = 1193182
STEP_COUNTS = 8523
MARGIN = 2  # frames left out at each end of a step

_files = {}


def read_left(path):
    """The first channel as levels around 0, the rate and the zero line."""
    if path not in _files:
        with wave.open(path, "rb") as w:
            channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
            data = w.readframes(w.getnframes())
        samples = array.array("h" if width == 2 else "B")
        samples.frombytes(data)
        zero = 0 if width == 2 else 128
        left = [s - zero for s in samples[::channels]]
        _files[path] = (left, rate, zero)
    return _files[path]


def crossings(levels, first, last):
    """Interpolated positions where the levels cross zero between frames
    first and last (inclusive)."""
    found = []
    for i in range(first, last):
        a, b = levels[i], levels[i + 1]
        if (a > 0 and b <= 0) or (a < 0 and b >= 0):
            found.append(i + a / (a - b))
    return found


def check(levels, rate, frm, to, start, tones):
    step = rate * STEP_COUNTS / TIMER_HZ
    divisors = [DIVISORS[t] if t < len(DIVISORS) else 0 for t in tones]
    loud_steps = [k for k, d in enumerate(divisors) if d]
    heard = [i for i in range(frm, to) if levels[i] != 0]
    bad = tone_steps = silent_steps = 0
    if start == "find":
        if not loud_steps or not heard:
            t0 = frm
        else:
            # The first loud step starts within the frame before the first
            # frame heard (a frame sounds as the speaker was at its start).
            t0 = heard[0] - 0.5 - loud_steps[0] * step
    else:
        t0 = float(start)
    for k, d in enumerate(divisors):
        a = max(frm, math.ceil(t0 + k * step + MARGIN))
        b = min(to - 1, math.floor(t0 + (k + 1) * step - MARGIN))
        if d == 0:
            silent_steps += 1
            if any(levels[i] for i in range(a, b + 1)):
                bad += 1
                print("step %d: tone %d should be silent" % (k, tones[k]), file=sys.stderr)
            continue
        tone_steps += 1
        cross = crossings(levels, a, b)
        expected = TIMER_HZ / d
        if len(cross) < 2:
            bad += 1
            print("step %d: %d crossings for %.1f Hz" % (k, len(cross), expected), file=sys.stderr)
            continue
        measured = (len(cross) - 1) * rate / (2 * (cross[-1] - cross[0]))
        if abs(measured / expected - 1) > 0.01:
            bad += 1
            print("step %d: %.1f Hz, not %.1f Hz" % (k, measured, expected), file=sys.stderr)
    end = t0 + len(tones) * step
    tail = [i for i in range(max(frm, math.ceil(end + MARGIN)), to) if levels[i]]
    if tail:
        bad += 1
        print("heard after the last step, from frame %d" % tail[0], file=sys.stderr)
    last_loud_error = 0.0
    if loud_steps and heard:
        last_loud_error = heard[-1] + 1 - (t0 + (loud_steps[-1] + 1) * step)
    end_error_ms = (to - end) * 1000.0 / rate
    peak = max((abs(v) for v in levels[frm:to]), default=0)
    return bad, tone_steps, silent_steps, t0, last_loud_error, end_error_ms, peak


def main():
    for line in open(sys.argv[1]):
        fields = line.split()
        if not fields:
            continue
        path, frm, to, start = fields[0], int(fields[1]), int(fields[2]), fields[3]
        tones = bytes.fromhex(fields[4]) if len(fields) > 4 else b""
        levels, rate, _ = read_left(path)
        if to < 0 or to > len(levels):
            to = len(levels)
        result = check(levels, rate, frm, to, start, tones)
        print("%d %d %d %.2f %.2f %.3f %d" % result)


main()
