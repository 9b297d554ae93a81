"""An independent drawing of a Doom-format map as the map view promises it,
compared with a screenshot of the view.

Usage: map_model.py WAD MAPNAME SCREENSHOT.png [computer]

The model reads the map's lumps straight from the WAD and fits the vertices'
bounds (same scale across and down, north up) into the box the view
promises: 8 pixels from the screen's sides and bottom, and half a text cell
(4 pixels) below the caption's two rows of 8 x 8 cells. It puts each vertex
on its nearest pixel, draws each line by even steps between them (no
Bresenham) in the automap's colours and marks the things. With "computer" it
models the computer map's view: no line flagged 0x80, no things. It prints
one "key value" line per figure:

  model_line_pixels   line pixels of the model on the screen
  lit_model_pixels    how many of those are lit in the screenshot
  hidden_line_pixels  model line pixels that the caption's cells cover
                      (inside a cell and not lit in a line or thing colour)
  hidden_things       things whose mark the caption's cells cover in part
  stray_pixels        lit pixels in a line colour with no model pixel of
                      that colour within one pixel
  foreign_pixels      lit pixels in a colour that neither lines nor things
                      use, outside the caption's cells
  thing_mismatches    pixels outside the caption's cells where the model's
                      thing marks and the screenshot's thing colours disagree
  palette_matches     1 when the PNG's palette is the WAD's PLAYPAL
"""
import math
import struct
import sys

from PIL import Image

WIDTH, HEIGHT, MARGIN = 320, 200, 8
CAPTION_ROWS, CAPTION_GAP = 2, 4
NEVER_ON_AUTOMAP, SECRET = 0x80, 0x20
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


def model(lumps, computer_map):
    vertices = records(lumps["VERTEXES"], 4, "<hh")
    sectors = records(lumps["SECTORS"], 26, "<hh")
    sides = [r[-1] for r in records(lumps["SIDEDEFS"], 30, "<hh8s8s8sH")]
    lines = records(lumps["LINEDEFS"], 14, "<HHHHHHH")
    things = records(lumps["THINGS"], 10, "<hhHHH")

    xs = [v[0] for v in vertices]
    ys = [v[1] for v in vertices]
    top, bottom = max(MARGIN, 8 * CAPTION_ROWS + CAPTION_GAP), HEIGHT - 1 - MARGIN
    width, height = max(max(xs) - min(xs), 1), max(max(ys) - min(ys), 1)
    scale = min((WIDTH - 1 - 2 * MARGIN) / width, (bottom - top) / height)
    mid_x, mid_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2

    def pixel(x, y):
        """The pixel nearest to where a map point falls: the bounds' middle
        at the middle of the box."""
        return (math.floor((WIDTH - 1) / 2 + (x - mid_x) * scale + 0.5),
                math.floor((top + bottom) / 2 - (y - mid_y) * scale + 0.5))

    line_pixels = {}  # colour -> set of (x, y)
    for v1, v2, flags, _special, _tag, front, back in lines:
        if computer_map and flags & NEVER_ON_AUTOMAP:
            continue
        if back == 0xFFFF or flags & SECRET:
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
    things_marked = []  # the pixels of each thing's mark
    for player_pass in (False, True) if not computer_map else ():
        for x, y, _angle, kind, _flags in things:
            if (kind == 1) != player_pass:
                continue
            cx, cy = pixel(x, y)
            arm = 2 if player_pass else 1
            mark = set()
            for d in range(-arm, arm + 1):
                for p in ((cx + d, cy), (cx, cy + d)):
                    if 0 <= p[0] < WIDTH and 0 <= p[1] < HEIGHT:
                        marks[p] = PLAYER_ONE if player_pass else THING
                        mark.add(p)
            things_marked.append(mark)
    return line_pixels, marks, things_marked, len(lines), len(sectors), len(things)


def counted(count, thing):
    return "%d %s%s" % (count, thing, "" if count == 1 else "s")


def main():
    wad, map_name, shot = sys.argv[1:4]
    computer_map = sys.argv[4:5] == ["computer"]
    lumps, playpal = read_map(wad, map_name)
    line_pixels, marks, things_marked, n_lines, n_sectors, n_things = model(lumps, computer_map)
    image = Image.open(shot)
    pixels = image.load()
    palette = image.getpalette()[:768]

    # The caption's 8 x 8 cells at the top left hide what lies under them.
    mode = "Computer map (TAB: full map)" if computer_map else "Full map (TAB: computer map)"
    caption = [map_name + "  " + mode,
               ", ".join((counted(n_lines, "line"), counted(n_sectors, "sector"), counted(n_things, "thing")))]
    assert len(caption) == CAPTION_ROWS and all(len(row) <= 40 for row in caption)

    def hidden(x, y):
        row = y // 8
        return row < len(caption) and x < 8 * len(caption[row])

    every_line_pixel = set().union(*line_pixels.values())
    model_count = lit = covered = 0
    for x, y in every_line_pixel:
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            model_count += 1
            drawn = pixels[x, y] in LINE_COLOURS or pixels[x, y] in (THING, PLAYER_ONE)
            lit += drawn
            covered += hidden(x, y) and not drawn
    covered_things = sum(1 for mark in things_marked if any(hidden(x, y) for x, y in mark))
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
    print("hidden_line_pixels", covered)
    print("hidden_things", covered_things)
    print("stray_pixels", stray)
    print("foreign_pixels", foreign)
    print("thing_mismatches", mismatched)
    print("palette_matches", int(all(abs(palette[i] - playpal[i]) <= 3 for i in range(768) if i // 3 != 247)))


main()
