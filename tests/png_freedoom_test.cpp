// PNG round trips on Freedoom 2 through the export and import keys, each a
// single run over all marked resources, checked with outside readers: PIL
// and a few lines of Python for the files, deutex for the peer's PNGs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "tests/batch_support.h"
#include "tests/image_support.h"
#include "tests/png_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/view/graphics.h"
#include "zeb/view/palettes.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSprites = 1461;  // between S_START and S_END of freedoom2.wad
constexpr uint8_t kF3 = 61, kF8 = 66, kDown = 80, kEscape = 27;

// PNG, WAV, "Put marked to ONE PWad" YES.
void WriteConfig(const ScratchDir& dir) { dir.Write("ZEB.CFG", {3, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0}); }

// The file name the export proposes for a lump: the archvile's "VILE[",
// "VILE\" and "VILE]" become "VILE1", "VILE2", "VILE3", and bytes that are
// not plain in a file name become "_".
std::string FileNameOf(std::string name) {
  if (name.rfind("VILE", 0) == 0 && name.size() >= 5) {
    const std::string from = "[\\]";
    if (size_t k = from.find(name[4]); k != std::string::npos) name[4] = static_cast<char>('1' + k);
  }
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("_-[]!$#@~", c) == nullptr) c = '_';
  return name + ".PNG";
}

struct Drawn {
  int width = 0, height = 0;
  int16_t left = 0, top = 0;
  Bytes pixels;  // width x height, 247 where the picture is transparent
};

// A picture (or flat) drawn the way the export draws it.
Drawn DrawLump(const uint8_t* lump, int32_t size, int kind) {
  Drawn drawn;
  std::vector<uint8_t> bitmap(64000, 247);
  GraphicKind = static_cast<int16_t>(kind);
  DrawPictureData(lump, size, 0, 0, 0, 0, 320, 200, bitmap.data());
  if (kind == 2) {
    drawn.width = drawn.height = 64;
  } else {
    drawn.width = lump[0] | lump[1] << 8;
    drawn.height = lump[2] | lump[3] << 8;
    drawn.left = static_cast<int16_t>(lump[4] | lump[5] << 8);
    drawn.top = static_cast<int16_t>(lump[6] | lump[7] << 8);
  }
  for (int y = 0; y < drawn.height; ++y)
    drawn.pixels.insert(drawn.pixels.end(), bitmap.begin() + y * 320, bitmap.begin() + y * 320 + drawn.width);
  return drawn;
}

void MarkAllSprites(Driver& driver) {
  driver.Keys("s_start").Extended(kDown);
  driver.Keys(std::string(kSprites, ' '));
}

// One F8 over the marked sprites into spr.wad: the PWAD's name, the two
// size prompts of each picture, the key for PUNGB0's message (345 pixels
// wide, no picture to ZEB).
void ImportMarkedSprites(Driver& driver) {
  driver.Extended(kF8).Keys("spr.wad\r").Keys(std::string(2 * (kSprites - 1) + 1, '\r'));
}

// Every sprite of spr.wad has the pixels and offsets of Freedoom's own; the
// names of those that differ.
std::vector<std::string> SpritesThatDiffer(const ScratchDir& dir, int& compared) {
  LoadWad(kFreedoom2);
  const Bytes pwad = dir.Read("spr.wad");
  const TestWad parsed = ParseWad(pwad);
  std::map<std::string, Bytes> lumps;
  for (const TestRecord& record : parsed.records) lumps[record.name] = LumpData(pwad, record);
  std::vector<std::string> differ;
  compared = 0;
  const int first = FindLump("S_START") + 1;
  for (int i = first; i < first + kSprites; ++i) {
    const std::string name = ResourceDirectory[i].name;
    if (name == "PUNGB0") continue;
    const Bytes original = LumpBytes(i);
    const Bytes& back = lumps[name];
    const Drawn a = DrawLump(original.data(), static_cast<int32_t>(original.size()), 1);
    const Drawn b = back.size() >= 8 ? DrawLump(back.data(), static_cast<int32_t>(back.size()), 1) : Drawn{};
    if (a.width != b.width || a.height != b.height || a.left != b.left || a.top != b.top || a.pixels != b.pixels)
      differ.push_back(name);
    ++compared;
  }
  EXPECT_EQ(parsed.count, kSprites - 1);
  return differ;
}

// One F8 over every marked sprite brings the files in the folder back into
// one PWAD; every sprite but the one that is no picture must come back as
// Freedoom has it, pixels and offsets.
void ImportAllSpritesAndCompare(const ScratchDir& dir) {
  {
    Driver driver(dir);
    MarkAllSprites(driver);
    ImportMarkedSprites(driver);
    driver.Run();
  }
  int compared = 0;
  const std::vector<std::string> differ = SpritesThatDiffer(dir, compared);
  EXPECT_EQ(compared, kSprites - 1);
  EXPECT_TRUE(differ.empty()) << differ.size() << " differ, the first " << (differ.empty() ? "" : differ.front());
}

TEST(PngFreedoomTest, EveryPictureAndFlatGoesOutAndSpritesComeBackWithTheirOffsets) {
  LoadWad(kFreedoom2);
  const std::vector<GraphicLump> graphics = GraphicLumps();
  const int entries = EntryCount;
  // The last lump of each name is the one whose file stays.
  std::map<std::string, GraphicLump> byFile;
  for (const GraphicLump& lump : graphics) byFile[FileNameOf(lump.name)] = lump;
  const Bytes playpal = LumpBytes(FindLump("PLAYPAL"));

  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteConfig(dir);
  {
    // Everything marked, one F3; the rest get their message and a key
    // (ESC: what is left over after the batch ends the run).
    Driver driver(dir);
    driver.Keys(std::string(entries, ' ')).Extended(kF3).Keys(std::string(entries, kEscape));
    driver.Run();
  }
  RunPngProbe({dir.path().string()});
  LoadWad(kFreedoom2);
  const std::vector<uint8_t> palette = EightBitPalette(DoomPalette);
  int pictures = 0, flats = 0;
  for (const auto& [file, lump] : byFile) {
    SCOPED_TRACE(file);
    const PngProbe probe = ReadPngProbe((dir / file).string());
    ASSERT_TRUE(probe.valid);
    const Bytes bytes = LumpBytes(lump.index);
    const Drawn drawn = DrawLump(bytes.data(), static_cast<int32_t>(bytes.size()), lump.kind);
    EXPECT_EQ(probe.width, static_cast<uint32_t>(drawn.width));
    EXPECT_EQ(probe.height, static_cast<uint32_t>(drawn.height));
    EXPECT_EQ(probe.mode, "P");
    EXPECT_TRUE(probe.pixels == drawn.pixels);
    // The game palette: the built-in one scaled, within 3 of Freedoom's own.
    EXPECT_TRUE(probe.plte == palette);
    int farthest = 0;
    for (size_t k = 0; k < 768 && k < probe.plte.size(); ++k)
      farthest = std::max(farthest, std::abs(probe.plte[k] - playpal[k]));
    EXPECT_LE(farthest, 3);
    if (lump.kind == 1) {
      ++pictures;
      EXPECT_EQ(probe.pilTransparency, 247);
      EXPECT_TRUE(probe.hasGrab);
      EXPECT_EQ(probe.grabX, drawn.left);
      EXPECT_EQ(probe.grabY, drawn.top);
    } else {
      ++flats;
      EXPECT_TRUE(probe.trns.empty());
      EXPECT_FALSE(probe.hasGrab);
    }
  }
  EXPECT_GT(pictures, 2000);
  EXPECT_GT(flats, 100);
  // Besides the pictures and flats, the first palette and the colour maps.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    files += entry.path().extension() == ".PNG" && entry.path().filename() != "PLAYPAL0.PNG" &&
             entry.path().filename() != "COLORMAP.PNG";
  EXPECT_EQ(files, byFile.size());
  EXPECT_TRUE(fs::exists(dir / "PLAYPAL0.PNG"));
  EXPECT_TRUE(fs::exists(dir / "COLORMAP.PNG"));

  // The sprites come back from those files through one F8, offsets and
  // all. (Only what the import needs stays in the folder: every name the
  // import looks up is matched against the folder's names.)
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().extension() == ".probe") fs::remove(entry.path());
  ImportAllSpritesAndCompare(dir);
}

TEST(PngFreedoomTest, DeutexPngsComeInWithFreedoomsPixelsAndOffsets) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteConfig(dir);
  fs::create_directories(dir / "iwad");
  fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  fs::create_directories(dir / "dx");
  Shell("cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir dx -png -sprites -x iwad/doom2.wad"
        " >/dev/null 2>&1");
  // deutex writes "vile^1.png" for "VILE\1"; the import looks for the name
  // its own export would give.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "dx" / "sprites")) {
    std::string lump = entry.path().stem().string();
    for (char& c : lump) c = c == '^' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::rename(entry.path(), dir / FileNameOf(lump));
    ++files;
  }
  ASSERT_EQ(files, kSprites);
  // They carry grAb, the convention this import follows.
  RunPngProbe({(dir / "POSSA1.PNG").string()});
  EXPECT_TRUE(ReadPngProbe((dir / "POSSA1.PNG").string()).hasGrab);
  ImportAllSpritesAndCompare(dir);
}

}  // namespace
}  // namespace zeb::testing
