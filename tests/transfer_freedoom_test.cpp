// Round trips on Freedoom through the export and import keys, checked with
// outside readers: PIL for the pictures, deutex for the sprites that come
// back through a PWAD (PUNGB0, 345 pixels wide, among them), sox for the
// sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/sound/sound_codecs.h"
#include "zeb/view/graphics.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSprites = 1461;  // between S_START and S_END of freedoom2.wad

// ZEB.CFG with the given picture format (1 GIF, 2 PCX) and sound format
// (1 WAV, 2 VOC), "Put marked to ONE PWad" YES.
void WriteConfig(const ScratchDir& dir, uint8_t picture, uint8_t sound = 1) {
  dir.Write("ZEB.CFG", {picture, sound, 1, 0, 0, 1, 2, 1, 1, 0, 0});
}

// The file name proposed for a lump: the archvile's frames "VILE[", "VILE\"
// and "VILE]" become "VILE1", "VILE2" and "VILE3".
std::string FileNameOf(std::string name) {
  if (name.rfind("VILE", 0) == 0 && name.size() >= 5) {
    const std::string from = "[\\]";
    if (size_t k = from.find(name[4]); k != std::string::npos) name[4] = static_cast<char>('1' + k);
  }
  return name;
}

void MarkAllSprites(Driver& driver) {
  driver.Keys("s_start").Extended(80);
  driver.Keys(std::string(kSprites, ' '));
}

// Every picture file of the folder decoded by PIL into NAME.EXT.idx: width
// and height (16-bit each), then the palette indices.
void DecodeAllWithPil(const ScratchDir& dir) {
  static const char* kScript = R"(
import glob, os, struct, sys
from PIL import Image
os.chdir(sys.argv[1])
for name in glob.glob("*.GIF") + glob.glob("*.PCX"):
    im = Image.open(name)
    im.load()
    assert im.mode == "P", name
    with open(name + ".idx", "wb") as f:
        f.write(struct.pack("<HH", *im.size) + im.tobytes())
)";
  Python(dir, kScript, {dir.path().string()});
}

TEST(FreedoomTransferTest, EverySpriteGoesOutAsGifAndPcxAndComesBackThroughOnePwad) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  // The PWAD starts with S_START, so that deutex takes what follows as sprites.
  dir.Write("SPR.WAD", BuildWad("PWAD", {{"S_START", {}}}));
  WriteConfig(dir, 1);
  {
    Driver driver(dir);
    MarkAllSprites(driver);
    // One F3 for all, PUNGB0 (345 pixels wide) too.
    driver.Extended(61);
    // One F8 for all: the PWAD's name, then the two size prompts for each
    // picture.
    driver.Extended(66).Keys("spr.wad\r").Keys(std::string(2 * kSprites, '\r'));
    driver.Run();
  }
  WriteConfig(dir, 2);
  {
    Driver driver(dir);
    MarkAllSprites(driver);
    driver.Extended(61);
    driver.Run();
  }

  // Each file decodes to what the drawer draws.
  DecodeAllWithPil(dir);
  LoadWad(kFreedoom2);
  const int first = FindLump("S_START") + 1;
  int checked = 0;
  for (int i = first; i < first + kSprites; ++i) {
    const WadDirEntry& entry = ResourceDirectory[i];
    // The picture at its own size, 247 where it is transparent.
    const Bytes lump = LumpBytes(i);
    const IndexedBitmap bitmap = PictureToBitmap(lump.data(), static_cast<int32_t>(lump.size()));
    Bytes expected(4);
    expected[0] = static_cast<uint8_t>(bitmap.width), expected[1] = static_cast<uint8_t>(bitmap.width >> 8);
    expected[2] = static_cast<uint8_t>(bitmap.height), expected[3] = static_cast<uint8_t>(bitmap.height >> 8);
    expected.insert(expected.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    for (const char* extension : {".GIF", ".PCX"}) {
      const std::string file = FileNameOf(entry.name) + extension + ".idx";
      ASSERT_TRUE(fs::exists(dir / file)) << file;
      EXPECT_EQ(dir.Read(file), expected) << file;
    }
    ++checked;
  }
  EXPECT_EQ(checked, kSprites);

  // deutex extracts the same pixels from the PWAD as from Freedoom itself.
  Bytes pwad = dir.Read("SPR.WAD");
  const TestWad parsed = ParseWad(pwad);
  ASSERT_EQ(parsed.count, kSprites + 1);  // S_START and every picture
  std::vector<TestLump> lumps;
  for (const TestRecord& record : parsed.records) lumps.push_back({record.name, LumpData(pwad, record)});
  lumps.push_back({"S_END", {}});
  dir.Write("SPRX.WAD", BuildWad("PWAD", lumps));
  fs::create_directories(dir / "iwad");
  fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  fs::create_directories(dir / "mine");
  fs::create_directories(dir / "theirs");
  const std::string deutex = "cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir ";
  Shell(deutex + "mine -sprites -xtract SPRX.WAD >/dev/null 2>&1");
  Shell(deutex + "theirs -sprites -xtract iwad/doom2.wad >/dev/null 2>&1");
  static const char* kCompare = R"(
import os, sys
from PIL import Image
mine, theirs = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(theirs))
same = differ = missing = 0
for name in names:
    if not os.path.exists(os.path.join(mine, name)):
        missing += 1
        print("missing", name)
        continue
    a = Image.open(os.path.join(mine, name)).convert("RGBA")
    b = Image.open(os.path.join(theirs, name)).convert("RGBA")
    if a.size == b.size and a.tobytes() == b.tobytes():
        same += 1
    else:
        differ += 1
        print("differs", name)
print("same", same, "differ", differ, "missing", missing, "extra", len(os.listdir(mine)) - same - differ)
)";
  const std::string report =
      Python(dir, kCompare, {(dir / "mine" / "sprites").string(), (dir / "theirs" / "sprites").string()});
  EXPECT_NE(report.find("same 1461 differ 0 missing 0 extra 0"), std::string::npos) << report;
}

TEST(FreedoomTransferTest, SoundsGoOutAsWavAndVocAndWavComesBackByteForByte) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteConfig(dir, 1, 2);
  {
    Driver driver(dir);
    // DSPISTOL (22050 Hz), then DSSHOTGN (11025 Hz) right after it.
    driver.Keys("dspistol").Extended(61).Keys("pistol.wav\r").Extended(61).Key(13);
    driver.Extended(80).Extended(61).Keys("shotgn.wav\r").Extended(61).Key(13);
    // Each WAV back in place of its sound.
    driver.Extended(72).Extended(65).Keys("pistol.wav\r");
    driver.Extended(80).Extended(65).Keys("shotgn.wav\r");
    driver.Run();
  }
  LoadWad(kFreedoom2);
  struct Case {
    const char* lump;
    const char* wav;
    const char* voc;
    int rate, vocRate;
  } cases[] = {{"DSPISTOL", "pistol.wav", "DSPISTOL.VOC", 22050, 22222},
               {"DSSHOTGN", "shotgn.wav", "DSSHOTGN.VOC", 11025, 11111}};
  const Bytes iwad = dir.Read("DOOM2.WAD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lump);
    const Bytes lump = LumpBytes(FindLump(c.lump));
    sound::Sound original;
    ASSERT_TRUE(sound::DecodeSoundLump(lump.data(), lump.size(), original));
    ASSERT_EQ(static_cast<int>(original.rate), c.rate);
    for (const char* file : {c.wav, c.voc}) {
      SCOPED_TRACE(file);
      const std::string path = (dir / file).string();
      const bool wav = file == c.wav;
      EXPECT_EQ(std::stoi(Shell("soxi -r '" + path + "'")), wav ? c.rate : c.vocRate);
      Shell("sox '" + path + "' -t u8 '" + (dir / "out.u8").string() + "'");
      EXPECT_EQ(dir.Read("out.u8"), original.samples);
      EXPECT_EQ(dir.Read(file).size(), original.samples.size() + (wav ? 45 : 33));
    }
    EXPECT_EQ(LumpNamed(iwad, c.lump), lump);
  }
  // Same sizes in place: the whole IWAD is as it was.
  std::ifstream in(kFreedoom2, std::ios::binary);
  EXPECT_TRUE(iwad == Bytes(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace
}  // namespace zeb::testing
