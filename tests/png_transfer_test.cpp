// PNG through the browser's keys on small WADs: the setting, the export and
// its failures, the import's proposals from the file's size and grAb.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "tests/png_support.h"
#include "tests/transfer_support.h"
#include "zeb/image/wad_palette.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/view/graphics.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

enum : uint8_t { kF3 = 61, kF7 = 65, kF8 = 66, kF9 = 67, kRight = 77, kDown = 80 };

// ZEB.CFG with the given "Primary graphic format" (1 GIF, 2 PCX, 3 PNG).
void WriteConfig(const ScratchDir& dir, uint8_t graphic) { dir.Write("ZEB.CFG", {graphic, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0}); }


int16_t Word(const Bytes& lump, size_t at) { return static_cast<int16_t>(lump[at] | lump[at + 1] << 8); }

std::string ScreenText(const Screen& s) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += Text(s, 0, row, 80) + "\n";
  return text;
}

bool IsPngSignature(const Bytes& bytes) {
  static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}

bool ShotsShow(const ScreenRecorder& recorder, const std::string& text) {
  for (const Screen& s : recorder.shots)
    if (ScreenText(s).find(text) != std::string::npos) return true;
  return false;
}

// Writes past the given file size fail as on a full disk, for the object's life.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(int64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(bytes), saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

TEST(PngTransferTest, SetupOffersPngAndTheExportProposesIt) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}}));
  WriteConfig(dir, 1);
  {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    // ALT+S, Right twice: GIF, PCX, PNG; a third Right stays; RET saves.
    driver.Alt('s').Extended(kRight).Extended(kRight).Extended(kRight).Key(13);
    driver.Extended(kF3).Key(13);
    driver.Run();
    EXPECT_EQ(dir.Read("ZEB.CFG")[0], 3);
    EXPECT_TRUE(ShotsShow(recorder, " \263 Primary graphic format: [ ] GIF  [ ] PCX  [X] PNG  \263 "));
    EXPECT_TRUE(ShotsShow(recorder, "TROOA1.PNG"));
  }
  ASSERT_TRUE(fs::exists(dir / "TROOA1.PNG"));
  RunPngProbe({(dir / "TROOA1.PNG").string()});
  const PngProbe probe = ReadPngProbe((dir / "TROOA1.PNG").string());
  EXPECT_EQ(probe.width, 40u);
  EXPECT_EQ(probe.grabX, 16);
  EXPECT_EQ(probe.grabY, 40);

  // A ZEB.CFG that says PNG opens with the X there, and Left goes back to PCX.
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('s').Extended(75).Key(13);
  driver.Run();
  EXPECT_TRUE(ShotsShow(recorder, "[ ] GIF  [ ] PCX  [X] PNG"));
  EXPECT_EQ(dir.Read("ZEB.CFG")[0], 2);
}

TEST(PngTransferTest, AFailedExportSaysSoAndLeavesNoFile) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(200, 150, 16, 40)}}));
  WriteConfig(dir, 3);
  {
    // A full disk: the palette alone takes 780 bytes.
    FileSizeLimit limit(500);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Extended(kF3).Key(13).Key(13);
    driver.Run();
    EXPECT_TRUE(ShotsShow(recorder, "Error writing file!"));
  }
  EXPECT_FALSE(fs::exists(dir / "TROOA1.PNG"));
  // A folder that does not take the file (root writes into read-only
  // folders, so a missing one stands for them), and a read-only folder.
  {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Extended(kF3).Keys("nodir/a.png\r").Key(13);
    driver.Run();
    EXPECT_TRUE(ShotsShow(recorder, "Error writing file!"));
  }
  EXPECT_FALSE(fs::exists(dir / "nodir"));
  if (geteuid() != 0) {
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
      Driver driver(dir);
      ScreenRecorder recorder(driver);
      driver.Extended(kF3).Key(13).Key(13);
      driver.Run();
      EXPECT_TRUE(ShotsShow(recorder, "Error writing file!"));
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir / "TROOA1.PNG"));
  }
  // Whatever the setting, a name ending in .PNG writes a PNG.
  WriteConfig(dir, 1);
  {
    Driver driver(dir);
    driver.Extended(kF3).Keys("x.png\r");
    driver.Run();
  }
  EXPECT_TRUE(IsPngSignature(dir.Read("x.png")));
}

// The titles and the key help name the primary picture format; the import
// dialogs of each key too. GIF and PCX keep their names.
TEST(PngTransferTest, TitlesAndKeyHelpNameThePrimaryFormat) {
  struct Case {
    uint8_t graphic;
    const char* picture;  // in the key help
    const char* title;    // of the dialogs
  };
  const Case cases[] = {{1, "GIF", "GIF/PCX"}, {2, "GIF", "GIF/PCX"}, {3, "PNG", "PNG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}}));
    WriteConfig(dir, c.graphic);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    // Each dialog is left with ESC at its first field.
    driver.Extended(kF3).Key(27).Extended(kF7).Key(27).Extended(kF8).Key(27).Extended(kF9).Key(27);
    driver.Run();
    const std::string p = c.picture;
    EXPECT_EQ(Text(recorder.shots.at(0), 26, 14, 51), " F3 - Export " + p + "/WAV    F7  - Import " + p + "/WAV >IWAD ");
    EXPECT_EQ(Text(recorder.shots.at(0), 26, 15, 51), " F4 - Export >PWAD      F8  - Import " + p + "/WAV >PWAD ");
    EXPECT_EQ(Text(recorder.shots.at(0), 26, 16, 51), " F5 - Import RAW >IWAD  F9  - Import " + p + "/WAV >RAW  ");
    const std::string t = c.title;
    for (const std::string& title : {"Export " + t, t + " > IWAD", t + " > PWAD", t + " > RAW"})
      EXPECT_TRUE(ShotsShow(recorder, " \332 " + title + " \304")) << title;
  }
}

// A name that asks for no format writes the primary one under that name.
TEST(PngTransferTest, ANameWithoutAKnownExtensionGetsThePrimaryFormat) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}}));
  WriteConfig(dir, 3);
  {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Extended(kF3).Keys("myimp\r").Extended(kF3).Keys("my.bmp\r");
    driver.Run();
    EXPECT_FALSE(ShotsShow(recorder, "Hit any key"));
  }
  ASSERT_TRUE(fs::exists(dir / "myimp") && fs::exists(dir / "my.bmp"));
  RunPngProbe({(dir / "myimp").string(), (dir / "my.bmp").string()});
  for (const char* name : {"myimp", "my.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsPngSignature(dir.Read(name)));
    const PngProbe probe = ReadPngProbe((dir / name).string());
    EXPECT_TRUE(probe.valid);
    EXPECT_EQ(probe.width, 40u);
    EXPECT_EQ(probe.grabX, 16);
    EXPECT_EQ(probe.grabY, 40);
  }
}

// Writes a PNG of w x h in the game palette (PIL) with a grAb chunk of x, y
// placed after IHDR when withGrab.
void WritePng(const ScratchDir& dir, const std::string& name, int w, int h, bool withGrab, int x = 0, int y = 0) {
  static const char* kWriter = R"(
import io, struct, sys, zlib
from PIL import Image
name, w, h, grab, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1", int(sys.argv[5]), int(sys.argv[6])
im = Image.frombytes("P", (w, h), bytes((i * 5) % 200 + 1 for i in range(w * h)))
im.putpalette(bytes.fromhex(sys.argv[7]))
buf = io.BytesIO()
im.save(buf, "PNG")
data = buf.getvalue()
if grab:
    body = struct.pack(">ii", x, y)
    chunk = struct.pack(">I", 8) + b"grAb" + body + struct.pack(">I", zlib.crc32(b"grAb" + body))
    data = data[:33] + chunk + data[33:]
open(name, "wb").write(data)
)";
  Python(dir, kWriter,
         {(dir / name).string(), std::to_string(w), std::to_string(h), withGrab ? "1" : "0", std::to_string(x),
          std::to_string(y), PaletteHex(BuiltInPalette(0).data())});
}

TEST(PngTransferTest, ImportProposesThePngsSizeAndOffsets) {
  ScratchDir dir;
  const Bytes iwad = BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}, {"WALL", Picture(20, 30, 0, 0)}});
  dir.Write("DOOM2.WAD", iwad);
  WriteConfig(dir, 3);
  WritePng(dir, "TROOA1.PNG", 30, 20, true, -3, 70);
  WritePng(dir, "NOGRAB.PNG", 30, 20, false);
  // A PNG is known by its signature, whatever its name says.
  WritePng(dir, "WALL.GIF", 12, 7, true, 5, 6);
  const Bytes good = dir.Read("NOGRAB.PNG");
  dir.Write("BAD.PNG", Bytes(good.begin(), good.begin() + 60));
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Without grAb the offsets follow the sizes as before: 14, 15.
  driver.Extended(kF9).Keys("nograb.png\r").Key(13).Keys("\r\r\r\r");
  // With it, into TROOA1 itself: every proposal accepted.
  driver.Extended(kF7).Key(13).Keys("\r\r\r\r");
  // A damaged PNG: the message, no prompts.
  driver.Extended(kF8).Keys("bad.png\r").Keys("b.wad\r").Key(13);
  driver.Extended(kDown).Extended(kF7).Keys("wall.gif\r").Keys("\r\r\r\r");
  driver.Run();

  const Bytes after = dir.Read("DOOM2.WAD");
  const Bytes sprite = LumpNamed(after, "TROOA1");
  ASSERT_GE(sprite.size(), 8u);
  EXPECT_EQ(Word(sprite, 0), 30);
  EXPECT_EQ(Word(sprite, 2), 20);
  EXPECT_EQ(Word(sprite, 4), -3);
  EXPECT_EQ(Word(sprite, 6), 70);
  bool shown = false;
  for (const Screen& s : recorder.shots)
    shown = shown || (Text(s, 39, 12, 2) == "30" && Text(s, 61, 12, 2) == "20" && Text(s, 39, 13, 2) == "-3" &&
                      Text(s, 61, 13, 2) == "70");
  EXPECT_TRUE(shown);

  const Bytes raw = dir.Read("TROOA1.RAW");
  ASSERT_GE(raw.size(), 8u);
  EXPECT_EQ(Word(raw, 0), 30);
  EXPECT_EQ(Word(raw, 2), 20);
  EXPECT_EQ(Word(raw, 4), 14);
  EXPECT_EQ(Word(raw, 6), 15);

  EXPECT_TRUE(ShotsShow(recorder, "Error reading file!"));
  EXPECT_FALSE(fs::exists(dir / "b.wad"));

  // Offsets (0, 0) of the resource give way to the file's.
  const Bytes wall = LumpNamed(after, "WALL");
  ASSERT_GE(wall.size(), 8u);
  EXPECT_EQ(Word(wall, 0), 12);
  EXPECT_EQ(Word(wall, 2), 7);
  EXPECT_EQ(Word(wall, 4), 5);
  EXPECT_EQ(Word(wall, 6), 6);
}

// A picture of 255 columns, two rows, column x in colour x (247, the
// transparent index, left out: its column is colour 0).
Bytes EveryColourPicture() {
  const int width = 255;
  Bytes out = {width, 0, 2, 0, 0, 0, 0, 0};
  out.resize(8 + 4 * width);
  for (int x = 0; x < width; ++x) {
    PutU32(out, 8 + 4 * x, static_cast<uint32_t>(out.size()));
    const uint8_t colour = x == 247 ? 0 : static_cast<uint8_t>(x);
    for (uint8_t b : {uint8_t{0}, uint8_t{2}, colour, colour, colour, colour, uint8_t{0xFF}}) out.push_back(b);
  }
  return out;
}

// The drawn top row of a picture lump.
Bytes TopRow(const Bytes& lump) {
  std::vector<uint8_t> bitmap(64000, 247);
  GraphicKind = 1;
  DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), 0, 0, 0, 0, 320, 200, bitmap.data());
  return Bytes(bitmap.begin(), bitmap.begin() + Word(lump, 0));
}

// The PNG's palette is the open WAD's PLAYPAL, and an RGBA file in those
// colours comes back with the palette's indices: here PLAYPAL is Doom's
// inverted, whose duplicate colours go to the lowest index sharing them.
TEST(PngTransferTest, ThePaletteIsTheOpenWadsPlaypal) {
  ScratchDir dir;
  Palette8 inverted = BuiltInPalette(0);
  for (uint8_t& v : inverted) v = static_cast<uint8_t>(255 - v);
  Bytes playpal(inverted.begin(), inverted.end());
  playpal.resize(768 * 14, 9);  // the other palettes the game keeps
  const Bytes picture = EveryColourPicture();
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"PLAYPAL", playpal}, {"TROOA1", picture}}));
  WriteConfig(dir, 3);
  {
    // PLAYPAL comes first: Down to the picture.
    Driver driver(dir);
    driver.Extended(kDown).Extended(kF3).Key(13);
    driver.Run();
  }
  RunPngProbe({(dir / "TROOA1.PNG").string()});
  const PngProbe probe = ReadPngProbe((dir / "TROOA1.PNG").string());
  EXPECT_EQ(probe.plte, Bytes(inverted.begin(), inverted.end()));
  const Bytes drawn = TopRow(picture);
  EXPECT_EQ(Bytes(probe.pixels.begin(), probe.pixels.begin() + std::min<size_t>(255, probe.pixels.size())), drawn);

  // As an editor working in RGBA saves it, offsets kept.
  static const char* kToRgba = R"(
import io, sys
from PIL import Image
data = open(sys.argv[1], "rb").read()
at = data.find(b"grAb")
out = io.BytesIO()
Image.open(sys.argv[1]).convert("RGBA").save(out, "PNG")
rgba = out.getvalue()
open(sys.argv[1], "wb").write(rgba[:33] + data[at - 4:at + 16] + rgba[33:])
)";
  Python(dir, kToRgba, {(dir / "TROOA1.PNG").string()});
  {
    Driver driver(dir);
    driver.Extended(kDown).Extended(kF7).Key(13).Keys("\r\r\r\r");
    driver.Run();
  }
  const Bytes back = TopRow(LumpNamed(dir.Read("DOOM2.WAD"), "TROOA1"));
  ASSERT_EQ(back.size(), 255u);
  for (int x = 0; x < 255; ++x) {
    int lowest = 0;
    while (!std::equal(&inverted[lowest * 3], &inverted[lowest * 3 + 3], &inverted[drawn[x] * 3])) ++lowest;
    EXPECT_EQ(back[x], lowest) << x;
  }
  EXPECT_EQ(back[168], 4);  // Doom's whites, black here
  EXPECT_EQ(back[100], 100);
}

// grAb and tRNS chunks with a bad CRC are left out, and the user is told
// before the proposals; offsets beyond 16 bits are limited, and the user is
// told that too.
TEST(PngTransferTest, DamagedOrFarOffsetsAreReported) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}, {"POSSA1", Picture(40, 50, 16, 40)}}));
  WriteConfig(dir, 3);
  WritePng(dir, "BAD.PNG", 30, 20, true, 23, 56);
  Bytes bad = dir.Read("BAD.PNG");
  // The body says (23, 16440), the CRC is still that of (23, 56).
  const size_t at = std::search(bad.begin(), bad.end(), std::begin("grAb"), std::end("grAb") - 1) - bad.begin();
  ASSERT_LT(at, bad.size());
  bad[at + 4 + 6] = 0x40;
  dir.Write("BAD.PNG", bad);
  WritePng(dir, "FAR.PNG", 30, 20, true, 100000, -100000);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // The message takes a key, then the dialog is back with its proposals.
  driver.Extended(kF7).Keys("bad.png\r").Key(13).Keys("\r\r\r\r");
  driver.Extended(kDown).Extended(kF7).Keys("far.png\r").Key(13).Keys("\r\r\r\r");
  driver.Run();
  EXPECT_TRUE(ShotsShow(recorder, "bad.png:"));  // the name as typed
  EXPECT_TRUE(ShotsShow(recorder, "grAb chunk damaged (bad CRC), not used."));
  EXPECT_TRUE(ShotsShow(recorder, "far.png:"));
  EXPECT_TRUE(ShotsShow(recorder, "grAb offsets out of range:"));
  EXPECT_TRUE(ShotsShow(recorder, "(100000, -100000)"));
  EXPECT_TRUE(ShotsShow(recorder, "taken as (32767, -32768)."));
  const Bytes after = dir.Read("DOOM2.WAD");
  // Without usable offsets the old proposal stands: (14, 15) from the size.
  const Bytes troo = LumpNamed(after, "TROOA1");
  ASSERT_GE(troo.size(), 8u);
  EXPECT_EQ(Word(troo, 0), 30);
  EXPECT_EQ(Word(troo, 4), 14);
  EXPECT_EQ(Word(troo, 6), 15);
  const Bytes poss = LumpNamed(after, "POSSA1");
  ASSERT_GE(poss.size(), 8u);
  EXPECT_EQ(Word(poss, 4), 32767);
  EXPECT_EQ(Word(poss, 6), -32768);
}

}  // namespace
}  // namespace zeb::testing
