// The PNG writer and reader: what the written files hold as an outside
// reader sees them, files of other encoders in every colour type, and
// damaged or hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "tests/batch_support.h"
#include "tests/image_support.h"
#include "tests/png_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/image/png_reader.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"

namespace zeb::testing {
namespace {

std::vector<uint8_t> Noise(unsigned seed) {
  std::vector<uint8_t> image(64000);
  std::mt19937 random(seed);
  for (uint8_t& pixel : image) pixel = static_cast<uint8_t>(random());
  return image;
}

// The top-left w x h of a 320-wide bitmap.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& bitmap, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), bitmap.begin() + y * 320, bitmap.begin() + y * 320 + w);
  return out;
}

std::vector<uint8_t> Unhex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

class PngFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadWad(kFreedoom2); }
  ScratchDir dir;
};

TEST_F(PngFilesTest, WrittenFilesCarryPaletteTransparencyAndOffsets) {
  InDirectory in(dir);
  struct Case {
    const char* name;
    int width, height;
    bool picture;
    int16_t left, top;
    bool heretic;
  };
  const Case cases[] = {
      {"SPRITE.PNG", 37, 56, true, 17, 50, false},
      {"NEG.PNG", 1, 1, true, -160, -32768, false},
      {"FULL.PNG", 320, 200, true, 32767, 0, true},
      {"FLAT.PNG", 64, 64, false, 12, 34, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> image = Noise(c.width * 7 + c.height);
    // Freedoom's PLAYPAL, or Heretic's palette.
    const Palette8 palette = c.heretic ? BuiltInPalette(1) : WadPalette();
    ASSERT_TRUE(WritePngFile(c.name, image.data(), {c.width, c.height, palette.data(), c.picture, c.left, c.top}));
    RunPngProbe({(dir / c.name).string()});
    const PngProbe probe = ReadPngProbe((dir / c.name).string());
    ASSERT_TRUE(probe.valid);
    EXPECT_EQ(probe.width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(probe.height, static_cast<uint32_t>(c.height));
    EXPECT_EQ(probe.depth, 8);
    EXPECT_EQ(probe.colourType, 3);  // indexed
    EXPECT_EQ(probe.mode, "P");
    EXPECT_EQ(probe.pixels, Crop(image, c.width, c.height));
    EXPECT_EQ(probe.plte, std::vector<uint8_t>(palette.begin(), palette.end()));
    if (c.picture) {
      EXPECT_EQ(probe.pilTransparency, 247);
      ASSERT_TRUE(probe.hasGrab);
      EXPECT_TRUE(probe.grabBeforeImage);
      EXPECT_EQ(probe.grabX, c.left);
      EXPECT_EQ(probe.grabY, c.top);
    } else {
      EXPECT_TRUE(probe.trns.empty());
      EXPECT_FALSE(probe.hasGrab);
    }

    // Read back in the same palette: the indices and offsets as they were.
    std::vector<uint8_t> bitmap(64000, 9);
    PngFacts facts;
    ASSERT_EQ(ReadPngFile(c.name, bitmap.data(), palette.data(), c.picture, facts), 0);
    EXPECT_EQ(Crop(bitmap, c.width, c.height), Crop(image, c.width, c.height));
    if (c.width < 320) {
      EXPECT_EQ(bitmap[c.width], 9);  // the rest stays
    }
    EXPECT_EQ(facts.width, c.width);
    EXPECT_EQ(facts.height, c.height);
    EXPECT_EQ(facts.hasOffsets, c.picture);
    if (c.picture) {
      EXPECT_EQ(facts.left, c.left);
      EXPECT_EQ(facts.top, c.top);
    }
    // A file made from the 6-bit palette scaled back (as this program wrote
    // them before), with any colour at 247, still has the game's indices.
    Palette8 scaled;
    for (int i = 0; i < 768; ++i) scaled[i] = static_cast<uint8_t>(((palette[i] >> 2) * 255 + 31) / 63);
    scaled[247 * 3] = 0, scaled[247 * 3 + 1] = 255, scaled[247 * 3 + 2] = 255;
    ASSERT_TRUE(WritePngFile("OLD.PNG", image.data(), {c.width, c.height, scaled.data(), c.picture, c.left, c.top}));
    std::fill(bitmap.begin(), bitmap.end(), 9);
    ASSERT_EQ(ReadPngFile("OLD.PNG", bitmap.data(), palette.data(), c.picture, facts), 0);
    EXPECT_EQ(Crop(bitmap, c.width, c.height), Crop(image, c.width, c.height));
  }
}

// Without a PLAYPAL (or with one too short to be a palette) the palette is
// the built-in one of "Palette choice", the games' own; the 6-bit tables the
// screen shows are the same divided by 4.
TEST_F(PngFilesTest, TheBuiltInPalettesAreTheGamesOwn) {
  const Bytes playpal = LumpBytes(FindLump("PLAYPAL"));
  // Freedoom's PLAYPAL is Doom's palette.
  const Palette8 doom = BuiltInPalette(0);
  EXPECT_TRUE(std::equal(doom.begin(), doom.end(), playpal.begin()));
  const Palette8 heretic = BuiltInPalette(1);
  for (int i = 0; i < 768; ++i) {
    if (i / 3 == 247) continue;  // the shown background follows a setting
    EXPECT_EQ(doom[i] >> 2, DoomPalette[i]) << i;
    EXPECT_EQ(heretic[i] >> 2, HereticPalette[i]) << i;
  }
  EXPECT_EQ(heretic[35 * 3], 255);  // the frame's white

  // The WAD's own where it has one (the last of that name, as the game
  // takes it), the built-in one where it has none that can be read.
  const Bytes first = Filled(768, 1), last = Filled(768 * 14, 2);
  Bytes outside = BuildWad("PWAD", {{"PLAYPAL", first}});
  PutU32(outside, static_cast<size_t>(ParseWad(outside).directoryOffset), 1 << 30);
  struct Case {
    const char* name;
    Bytes wad;
    bool own;
  };
  const Case cases[] = {
      {"none", BuildWad("PWAD", {{"TROOA1", Filled(100, 3)}}), false},
      {"too short", BuildWad("PWAD", {{"PLAYPAL", Filled(767, 5)}}), false},
      {"outside the file", outside, false},
      {"two", BuildWad("PWAD", {{"PLAYPAL", first}, {"TROOA1", Filled(100, 3)}, {"playpal", last}}), true},
  };
  ScratchDir wads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wads.Write("PAL.WAD", c.wad);
    LoadWad((wads / "PAL.WAD").string().c_str());
    for (const int choice : {0, 1}) {
      Settings[kPaletteChoice] = static_cast<uint8_t>(choice);
      const Palette8 palette = WadPalette();
      if (c.own)
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), last.begin()));
      else
        EXPECT_EQ(palette, choice == 0 ? doom : heretic);
    }
  }
  SetDefaultSettings();
}

TEST_F(PngFilesTest, OutputNamesEndingInPngChooseIt) {
  for (const char* name : {"A.PNG", "b.png", "C.x.PnG"}) EXPECT_TRUE(IsPngName(name)) << name;
  for (const char* name : {"A.PNGX", "PNG", ".PN", "A.P", "A.GIF", "A.PCX", "APNG"}) EXPECT_FALSE(IsPngName(name)) << name;
}

// Files as editors write them, from PIL, netpbm and a few lines of Python,
// with the indices Python expects: the nearest game colour (squared
// distance, lowest index on a tie, never 247 for a picture), so that every
// colour of the palette keeps its index, the lowest of those that share it;
// and 247 where alpha is below 128 or the palette entry is transparent.
// Entry 247 is cyan here, so that a picture's nearest colour must pass it
// over.
TEST_F(PngFilesTest, EveryColourTypeMapsToTheNearestGameColour) {
  InDirectory in(dir);
  static const char* kWriter = R"(
import random, struct, subprocess, sys, zlib
from PIL import Image
pal = list(bytes.fromhex(sys.argv[1]))
def nearest(r, g, b, picture):
    best = None
    for i in range(256):
        if picture and i == 247:
            continue
        d = (r - pal[3 * i]) ** 2 + (g - pal[3 * i + 1]) ** 2 + (b - pal[3 * i + 2]) ** 2
        if best is None or d < best[0]:
            best = (d, i)
    return best[1]
def raw_png(path, w, h, depth, ctype, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    data = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))
w, h = 23, 17
for kind in ("rgba", "rgb", "grey", "greyalpha", "bilevel", "indexed", "rgb16", "rgba16", "interlaced"):
    name = kind + ".png"
    rnd = random.Random(kind)
    rgba = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256), 255) for _ in range(w * h)]
    rgba[:3] = [(0, 255, 255, 255), (8, 250, 240, 255), (255, 255, 255, 255)]  # the background's cyan, near it
    rgba[3:259] = [tuple(pal[3 * i:3 * i + 3]) + (255,) for i in range(256)]  # every palette colour exactly
    if kind == "rgba":  # a soft alpha edge from left to right
        rgba = [(r, g, b, min(255, (i % w) * 12)) for i, (r, g, b, a) in enumerate(rgba)]
        Image.frombytes("RGBA", (w, h), bytes(v for p in rgba for v in p)).save(name)
    elif kind == "rgb":
        Image.frombytes("RGB", (w, h), bytes(v for p in rgba for v in p[:3])).save(name)
    elif kind == "grey":
        rgba = [(p[1], p[1], p[1], 255) for p in rgba]
        Image.frombytes("L", (w, h), bytes(p[0] for p in rgba)).save(name)
    elif kind == "greyalpha":
        rgba = [(p[1], p[1], p[1], p[2]) for p in rgba]
        Image.frombytes("LA", (w, h), bytes(v for p in rgba for v in (p[0], p[3]))).save(name)
    elif kind == "bilevel":
        rgba = [(255, 255, 255, 255) if p[1] > 127 else (0, 0, 0, 255) for p in rgba]
        Image.frombytes("L", (w, h), bytes(p[0] for p in rgba)).convert("1").save(name)
    elif kind == "indexed":  # another palette, entry 3 transparent
        colours = [(0, 255, 255)] + [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(15)]
        idx = [rnd.randrange(16) for _ in range(w * h)]
        im = Image.frombytes("P", (w, h), bytes(idx))
        im.putpalette([v for c in colours for v in c])
        im.save(name, transparency=3)
        rgba = [colours[i] + ((0,) if i == 3 else (255,)) for i in idx]
    elif kind == "rgb16":  # 16-bit channels holding 8-bit values, v * 257
        raw_png(name, w, h, 16, 2, [b"".join(struct.pack(">HHH", *(v * 257 for v in p[:3]))
                                             for p in rgba[y * w:(y + 1) * w]) for y in range(h)])
    elif kind == "rgba16":
        rgba = [(r, g, b, (i * 37) % 256) for i, (r, g, b, a) in enumerate(rgba)]
        raw_png(name, w, h, 16, 6, [b"".join(struct.pack(">HHHH", *(v * 257 for v in p))
                                             for p in rgba[y * w:(y + 1) * w]) for y in range(h)])
    elif kind == "interlaced":  # netpbm's Adam7
        with open("i.ppm", "wb") as f:
            f.write(b"P6 %d %d 255\n" % (w, h) + bytes(v for p in rgba for v in p[:3]))
        subprocess.run("pnmtopng -interlace i.ppm > " + name, shell=True, check=True, stderr=subprocess.DEVNULL)
    for picture in (1, 0):
        expected = [247 if a < 128 else nearest(r, g, b, picture) for r, g, b, a in rgba]
        print(name, picture, w, h, bytes(expected).hex())
)";
  Palette8 palette = WadPalette();
  palette[247 * 3] = 0, palette[247 * 3 + 1] = 255, palette[247 * 3 + 2] = 255;
  std::istringstream out(Python(dir, kWriter, {PaletteHex(palette.data())}));
  std::string file, hex;
  int picture = 0, w = 0, h = 0, cases = 0, passedOver = 0;
  while (out >> file >> picture >> w >> h >> hex) {
    SCOPED_TRACE(file + (picture ? " picture" : " flat"));
    const std::vector<uint8_t> expected = Unhex(hex);
    ASSERT_EQ(expected.size(), static_cast<size_t>(w * h));
    std::vector<uint8_t> bitmap(64000, 1);
    PngFacts facts;
    ASSERT_EQ(ReadPngFile(file.c_str(), bitmap.data(), palette.data(), picture != 0, facts), 0);
    EXPECT_EQ(facts.width, w);
    EXPECT_EQ(facts.height, h);
    EXPECT_FALSE(facts.hasOffsets);
    EXPECT_EQ(Crop(bitmap, w, h), expected);
    EXPECT_EQ(bitmap[w], 1);
    if (file == "rgb.png") {
      // Freedoom's whites are 4, 168, 208 and 224; Doom green 112 is 112.
      EXPECT_EQ(Crop(bitmap, w, h)[3 + 168], 4);
      EXPECT_EQ(Crop(bitmap, w, h)[3 + 112], 112);
    }
    passedOver += picture == 0 && expected[0] == 247;
    ++cases;
  }
  EXPECT_EQ(cases, 18);
  EXPECT_GE(passedOver, 5);  // flats take 247 for cyan, pictures do not
  // The interlaced file really is interlaced, and 16-bit is 16-bit.
  RunPngProbe({(dir / "interlaced.png").string(), (dir / "rgb16.png").string()});
  EXPECT_EQ(ReadPngProbe((dir / "interlaced.png").string()).interlace, 1);
  EXPECT_EQ(ReadPngProbe((dir / "rgb16.png").string()).depth, 16);
}

// Larger files are cut to 320 x 200; the size reported is the file's own.
TEST_F(PngFilesTest, LargePicturesAreClippedToTheBitmap) {
  InDirectory in(dir);
  static const char* kWriter = R"(
import sys
from PIL import Image
w, h = int(sys.argv[2]), int(sys.argv[3])
im = Image.frombytes("P", (w, h), bytes((x * 7 + y * 3) % 256 for y in range(h) for x in range(w)))
im.putpalette(bytes.fromhex(sys.argv[4]))
im.save(sys.argv[1])
)";
  const Palette8 palette = WadPalette();
  Python(dir, kWriter, {"big.png", "400", "260", PaletteHex(palette.data())});
  std::vector<uint8_t> bitmap(64000, 1);
  PngFacts facts;
  ASSERT_EQ(ReadPngFile("big.png", bitmap.data(), palette.data(), true, facts), 0);
  EXPECT_EQ(facts.width, 400);
  EXPECT_EQ(facts.height, 260);
  for (int y : {0, 117, 199})
    for (int x : {0, 201, 319}) EXPECT_EQ(bitmap[y * 320 + x], (x * 7 + y * 3) % 256) << x << "," << y;
}

// Damaged and hostile files are refused and leave the bitmap as it was;
// what is refused for its size is refused before anything is inflated.
TEST_F(PngFilesTest, DamagedAndHostileFilesAreRefused) {
  InDirectory in(dir);
  static const char* kWriter = R"(
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
def png(w, h, depth=8, ctype=0, data=None, before=b"", after=b""):
    if data is None:
        data = zlib.compress(b"".join(b"\0" + bytes(w * max(1, depth // 8)) for _ in range(h)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0)) + before
            + chunk(b"IDAT", data) + after + chunk(b"IEND", b""))
good = png(8, 4)
files = {
    "cut.png": good[:len(good) - 20],
    "nosig.png": b"\x89PNG\r\n" + good[8:],
    "empty.png": b"",
    "crc.png": good[:-13] + bytes([good[-13] ^ 1]) + good[-12:],
    "ihdrcrc.png": good[:29] + bytes([good[29] ^ 0x55]) + good[30:],
    "zerowidth.png": png(0, 4, data=zlib.compress(b"\0" * 4)),
    "zeroheight.png": png(8, 0, data=zlib.compress(b"")),
    "absurd.png": png(100000, 100000, data=zlib.compress(b"\0" * 1000)),
    "wide.png": png(4097, 1),
    # 2 GB of rows from a few kilobytes of zlib.
    "bomb.png": png(46000, 46000, data=zlib.compress(b"\0" * 4000000)),
    "noplte.png": png(8, 4, ctype=3),
    "noiend.png": good[:-12],
    "critical.png": png(8, 4, before=chunk(b"ZZZZ", b"x")),
    "shortidat.png": png(8, 4, data=zlib.compress(b"\0" * 9)),
    "badzlib.png": png(8, 4, data=b"\x78\x9c\xff\xff\xff\xff"),
}
for name, data in files.items():
    open(name, "wb").write(data)
)";
  Python(dir, kWriter, {});
  for (const char* name : {"cut.png", "nosig.png", "empty.png", "crc.png", "ihdrcrc.png", "zerowidth.png",
                           "zeroheight.png", "absurd.png", "wide.png", "bomb.png", "noplte.png", "noiend.png",
                           "critical.png", "shortidat.png", "badzlib.png", "missing.png"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bitmap(64000, 5);
    PngFacts facts;
    EXPECT_EQ(ReadPngFile(name, bitmap.data(), WadPalette().data(), true, facts), -1);
    EXPECT_TRUE(std::all_of(bitmap.begin(), bitmap.end(), [](uint8_t v) { return v == 5; }));
  }
  EXPECT_FALSE(IsPngFile("nosig.png"));
  EXPECT_FALSE(IsPngFile("empty.png"));
  EXPECT_FALSE(IsPngFile("missing.png"));
  EXPECT_TRUE(IsPngFile("crc.png"));
}

// Ancillary chunks are dropped unread, however much they would inflate to;
// a grAb of the wrong length is no offsets, one after the image still counts.
TEST_F(PngFilesTest, AncillaryChunksAreSkippedAndGrabIsFoundAnywhere) {
  InDirectory in(dir);
  static const char* kWriter = R"(
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
def png(before=b"", after=b""):
    data = zlib.compress(b"".join(b"\0" + bytes([40 + y] * 4) for y in range(3)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 0, 0, 0, 0)) + before
            + chunk(b"IDAT", data) + after + chunk(b"IEND", b""))
text_bomb = chunk(b"zTXt", b"comment\0\0" + zlib.compress(b"\0" * 20000000, 9))
open("ztxt.png", "wb").write(png(before=text_bomb * 2))
open("grablate.png", "wb").write(png(after=chunk(b"grAb", struct.pack(">ii", -70000, 12))))
open("grabshort.png", "wb").write(png(before=chunk(b"grAb", struct.pack(">i", 5))))
)";
  Python(dir, kWriter, {});
  struct Case {
    const char* name;
    bool hasOffsets;
    int16_t left, top;
  };
  for (const Case& c : {Case{"ztxt.png", false, 0, 0}, Case{"grablate.png", true, -32768, 12},
                        Case{"grabshort.png", false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bitmap(64000, 5);
    PngFacts facts;
    ASSERT_EQ(ReadPngFile(c.name, bitmap.data(), WadPalette().data(), true, facts), 0);
    EXPECT_EQ(facts.hasOffsets, c.hasOffsets);
    EXPECT_EQ(facts.left, c.left);
    EXPECT_EQ(facts.top, c.top);
    // Rows of one grey each, decoded whole.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Crop(bitmap, 4, 3)[y * 4 + 3], bitmap[y * 320]) << y;
    EXPECT_NE(bitmap[2 * 320 + 3], 5);
    EXPECT_EQ(bitmap[4], 5);
  }
}

// An ancillary chunk whose CRC does not match is left out and reported, as
// libpng leaves such chunks out by default; offsets beyond 16 bits are
// limited, and reported with the values the file holds.
TEST_F(PngFilesTest, DamagedGrabAndTransparencyAreLeftOut) {
  InDirectory in(dir);
  static const char* kWriter = R"(
import struct, sys, zlib
def chunk(kind, body, crc_of=None):
    crc = zlib.crc32(kind + (body if crc_of is None else crc_of))
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)
def png(ctype, plte=b"", trns=b"", extra=b""):
    depth_bytes = 3 if ctype == 2 else 1
    rows = b"".join(b"\0" + bytes([3, 7] * 2 * depth_bytes) for y in range(3))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, ctype, 0, 0, 0)) + extra
            + plte + trns + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
grab = lambda x, y: struct.pack(">ii", x, y)
plte = chunk(b"PLTE", bytes(range(48)))
good_trns = chunk(b"tRNS", bytes([255, 255, 255, 0]))
bad_trns = chunk(b"tRNS", bytes([255, 255, 255, 0]), crc_of=bytes([255, 255, 255, 255]))
# In an RGB file tRNS names the one transparent colour, (3, 7, 3) here.
key = struct.pack(">HHH", 3, 7, 3)
files = {
    "badgrab.png": png(3, plte, extra=chunk(b"grAb", grab(23, 16440), crc_of=grab(23, 56))),
    "farGrab.png": png(3, plte, extra=chunk(b"grAb", grab(100000, -100000))),
    "badthengood.png": png(3, plte, extra=chunk(b"grAb", grab(9, 9), crc_of=grab(1, 1)) + chunk(b"grAb", grab(5, 6))),
    "goodtrns.png": png(3, plte, good_trns),
    "badtrns.png": png(3, plte, bad_trns),
    "goodkey.png": png(2, trns=chunk(b"tRNS", key)),
    "badkey.png": png(2, trns=chunk(b"tRNS", key, crc_of=b"\0" * 6)),
    "badtext.png": png(3, plte, good_trns, extra=chunk(b"tEXt", b"a\0b", crc_of=b"a\0c")),
}
for name, data in files.items():
    open(name, "wb").write(data)
)";
  Python(dir, kWriter, {});
  struct Case {
    const char* name;
    bool hasOffsets;
    int32_t storedLeft, storedTop;
    int16_t left, top;
    bool damagedGrab, damagedTransparency, transparent;
  };
  const Case cases[] = {
      {"badgrab.png", false, 0, 0, 0, 0, true, false, false},
      {"farGrab.png", true, 100000, -100000, 32767, -32768, false, false, false},
      {"badthengood.png", true, 5, 6, 5, 6, true, false, false},
      {"goodtrns.png", false, 0, 0, 0, 0, false, false, true},
      {"badtrns.png", false, 0, 0, 0, 0, false, true, false},
      {"goodkey.png", false, 0, 0, 0, 0, false, false, true},
      {"badkey.png", false, 0, 0, 0, 0, false, true, false},
      {"badtext.png", false, 0, 0, 0, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bitmap(64000, 5);
    PngFacts facts;
    ASSERT_EQ(ReadPngFile(c.name, bitmap.data(), WadPalette().data(), true, facts), 0);
    EXPECT_EQ(facts.hasOffsets, c.hasOffsets);
    EXPECT_EQ(facts.storedLeft, c.storedLeft);
    EXPECT_EQ(facts.storedTop, c.storedTop);
    EXPECT_EQ(facts.left, c.left);
    EXPECT_EQ(facts.top, c.top);
    EXPECT_EQ(facts.OffsetsClamped(), c.storedLeft != c.left || c.storedTop != c.top);
    EXPECT_EQ(facts.damagedGrab, c.damagedGrab);
    EXPECT_EQ(facts.damagedTransparency, c.damagedTransparency);
    // Every other pixel is index 3, or the colour (3, 7, 3).
    EXPECT_EQ(bitmap[0] == 247, c.transparent);
    EXPECT_NE(bitmap[1], 247);
  }
}

}  // namespace
}  // namespace zeb::testing
