"""An independent drawing of a Doom-format map as the map view promises it,
compared with a screenshot of the view.

Usage: map_model.py WAD MAPNAME SCREENSHOT.png

The model reads the map's lumps straight from the WAD, fits the vertices'
bounds into 320 x 200 with an 8-pixel margin (same scale across and down,
north up), puts each vertex on its nearest pixel, draws each line by even
steps between them (no Bresenham) in the automap's colours and marks the
things. It prints one "key value" line per figure:

  model_line_pixels  line pixels of the model outside the caption
  lit_model_pixels   how many of those are lit in the screenshot
  stray_pixels       lit pixels in a line colour with no model pixel of that
                     colour within one pixel
  foreign_pixels     lit pixels in a colour that neither lines nor things use
  thing_mismatches   pixels where the model's thing marks and the
                     screenshot's thing colours disagree
  palette_matches    1 when the PNG's palette is the WAD's PLAYPAL
"""
import math
import struct
import sys

from PIL import Image

WIDTH, HEIGHT, MARGIN = 320, 200, 8
WALL, FLOOR_STEP, CEILING_STEP, PLAIN = 176, 64, 231, 96  # Doom's automap
THING, PLAYER_ONE = 112, 209
LINE_COLOURS = {WALL, FLOOR_STEP, CEILING_STEP, PLAIN}


def read_map(path, map_name):
    wad = open(path, "rb").read()
    count, directory = struct.unpack_from("<ii", wad, 4)
    entries = []
    for i in range(count):
        at, size, raw = struct.unpack_from("<ii8s", wad, directory + 16 * i)
        entries.append((raw.rstrip(b"\0").decode("latin1"), wad[at:at + size]))
    names = [name for name, _ in entries]
    marker = names.index(map_name)
    lumps = {}
    for name, data in entries[marker + 1:marker + 11]:
        lumps.setdefault(name, data)
    playpal = dict(entries)["PLAYPAL"][:768]
    return lumps, playpal


def records(data, size, form):
    return [struct.unpack_from(form, data, i * size) for i in range(len(data) // size)]


def model(lumps):
    vertices = records(lumps["VERTEXES"], 4, "<hh")
    sectors = records(lumps["SECTORS"], 26, "<hh")
    sides = [r[-1] for r in records(lumps["SIDEDEFS"], 30, "<hh8s8s8sH")]
    lines = records(lumps["LINEDEFS"], 14, "<HHHHHHH")
    things = records(lumps["THINGS"], 10, "<hhHHH")

    xs = [v[0] for v in vertices]
    ys = [v[1] for v in vertices]
    width, height = max(max(xs) - min(xs), 1), max(max(ys) - min(ys), 1)
    scale = min((WIDTH - 1 - 2 * MARGIN) / width, (HEIGHT - 1 - 2 * MARGIN) / height)
    mid_x, mid_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2

    def pixel(x, y):
        """The pixel nearest to where a map point falls."""
        return (math.floor((WIDTH - 1) / 2 + (x - mid_x) * scale + 0.5),
                math.floor((HEIGHT - 1) / 2 - (y - mid_y) * scale + 0.5))

    line_pixels = {}  # colour -> set of (x, y)
    for v1, v2, flags, _special, _tag, front, back in lines:
        if back == 0xFFFF or flags & 0x20:
            colour = WALL
        else:
            f, b = sectors[sides[front]], sectors[sides[back]]
            colour = FLOOR_STEP if f[0] != b[0] else CEILING_STEP if f[1] != b[1] else PLAIN
        (ax, ay), (bx, by) = pixel(*vertices[v1]), pixel(*vertices[v2])
        # One sample per step along the longer axis, rounded to the nearest
        # pixel: a line one pixel wide.
        steps = max(abs(bx - ax), abs(by - ay), 1)
        pixels = line_pixels.setdefault(colour, set())
        for k in range(steps + 1):
            pixels.add((math.floor(ax + k * (bx - ax) / steps + 0.5), math.floor(ay + k * (by - ay) / steps + 0.5)))

    marks = {}
    for player_pass in (False, True):
        for x, y, _angle, kind, _flags in things:
            if (kind == 1) != player_pass:
                continue
            cx, cy = pixel(x, y)
            arm = 2 if player_pass else 1
            for d in range(-arm, arm + 1):
                for p in ((cx + d, cy), (cx, cy + d)):
                    if 0 <= p[0] < WIDTH and 0 <= p[1] < HEIGHT:
                        marks[p] = PLAYER_ONE if player_pass else THING
    return line_pixels, marks, len(lines), len(sectors), len(things)


def main():
    wad, map_name, shot = sys.argv[1:4]
    lumps, playpal = read_map(wad, map_name)
    line_pixels, marks, n_lines, n_sectors, n_things = model(lumps)
    image = Image.open(shot)
    pixels = image.load()
    palette = image.getpalette()[:768]

    # The caption's 8 x 8 cells at the top left hide the map under them.
    caption = [map_name, "%d lines, %d sectors, %d things" % (n_lines, n_sectors, n_things)]

    def hidden(x, y):
        row = y // 8
        return row < len(caption) and x < 8 * len(caption[row])

    every_line_pixel = set().union(*line_pixels.values())
    model_count = lit = 0
    for x, y in every_line_pixel:
        if 0 <= x < WIDTH and 0 <= y < HEIGHT and not hidden(x, y):
            model_count += 1
            lit += pixels[x, y] != 0
    near = {colour: {(x + dx, y + dy) for x, y in p for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            for colour, p in line_pixels.items()}
    stray = foreign = mismatched = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if hidden(x, y):
                continue
            colour = pixels[x, y]
            if colour in LINE_COLOURS:
                stray += (x, y) not in near.get(colour, ())
            elif colour not in (0, THING, PLAYER_ONE):
                foreign += 1
            mismatched += (colour in (THING, PLAYER_ONE)) != ((x, y) in marks) or \
                ((x, y) in marks and colour != marks[(x, y)])
    print("model_line_pixels", model_count)
    print("lit_model_pixels", lit)
    print("stray_pixels", stray)
    print("foreign_pixels", foreign)
    print("thing_mismatches", mismatched)
    print("palette_matches", int(all(abs(palette[i] - playpal[i]) <= 3 for i in range(768) if i // 3 != 247)))


main()
