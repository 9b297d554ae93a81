// PNG through the browser's keys on small WADs: the setting, the export and
// its failures, the import's proposals from the file's size and grAb.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "tests/png_support.h"
#include "tests/transfer_support.h"
#include "zeb/view/palettes.h"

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
  std::string palette;
  for (uint8_t v : EightBitPalette(DoomPalette)) {
    static const char kDigits[] = "0123456789abcdef";
    palette += kDigits[v >> 4];
    palette += kDigits[v & 15];
  }
  Python(dir, kWriter,
         {(dir / name).string(), std::to_string(w), std::to_string(h), withGrab ? "1" : "0", std::to_string(x),
          std::to_string(y), palette});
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

}  // namespace
}  // namespace zeb::testing
