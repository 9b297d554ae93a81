// PNG round trips on Freedoom 2 through the export and import keys, each a
// single run over all marked resources, checked with outside readers: PIL
// and a few lines of Python for the files, deutex reading ZEB's PNGs and
// writing its own, PIL's RGBA conversion of those.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/batch_support.h"
#include "tests/image_support.h"
#include "tests/png_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/image/picture_bitmap.h"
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

// A picture (or flat) drawn the way the export draws it: at (0, 0) on the
// screen-sized bitmap, or, larger than that, at its own size.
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
    if (drawn.width > 320 || drawn.height > 200) {
      drawn.pixels = PictureToBitmap(lump, size).pixels;
      return drawn;
    }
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
// size prompts of each picture (PUNGB0, 345 pixels wide, among them).
void ImportMarkedSprites(Driver& driver) {
  driver.Extended(kF8).Keys("spr.wad\r").Keys(std::string(2 * kSprites, '\r'));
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
    const Bytes original = LumpBytes(i);
    const Bytes& back = lumps[name];
    const Drawn a = DrawLump(original.data(), static_cast<int32_t>(original.size()), 1);
    const Drawn b = back.size() >= 8 ? DrawLump(back.data(), static_cast<int32_t>(back.size()), 1) : Drawn{};
    if (a.width != b.width || a.height != b.height || a.left != b.left || a.top != b.top || a.pixels != b.pixels)
      differ.push_back(name);
    ++compared;
  }
  EXPECT_EQ(parsed.count, kSprites);
  return differ;
}

// One F8 over every marked sprite brings the files in the folder back into
// one PWAD; every sprite must come back as Freedoom has it, pixels and
// offsets.
void ImportAllSpritesAndCompare(const ScratchDir& dir) {
  {
    Driver driver(dir);
    MarkAllSprites(driver);
    ImportMarkedSprites(driver);
    driver.Run();
  }
  int compared = 0;
  const std::vector<std::string> differ = SpritesThatDiffer(dir, compared);
  EXPECT_EQ(compared, kSprites);
  EXPECT_TRUE(differ.empty()) << differ.size() << " differ, the first " << (differ.empty() ? "" : differ.front());
}

// The section a lump of the open WAD lies in, as deutex files it: between
// S_START and S_END a sprite, F_ a flat, P_ a patch (SS_, FF_, PP_ and the
// numbered inner markers alike), elsewhere a graphic.
std::map<int, std::string> DeutexSections() {
  std::map<int, std::string> sections;
  std::string current = "graphics";
  for (int i = 0; i < EntryCount; ++i) {
    const std::string name = ResourceDirectory[i].name;
    const bool start = EndsWith(name, "_START"), end = EndsWith(name, "_END");
    if (start || end) {
      const char kind = name[0];
      if (end && (kind == 'S' || kind == 'F' || kind == 'P') && name.size() <= 6) current = "graphics";
      if (start && kind == 'S') current = "sprites";
      if (start && kind == 'F') current = "flats";
      if (start && kind == 'P') current = "patches";
      continue;
    }
    sections[i] = current;
  }
  return sections;
}

// deutex's file name for a lump: lower case, "\\" as "^".
std::string DeutexFileName(std::string lump) {
  for (char& c : lump) c = c == '\\' ? '^' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lump + ".png";
}

struct Changed {
  int lumps = 0, pixels = 0, compared = 0;
  std::string first;
};

// deutex builds a PWAD from ZEB's PNG files (each in its section's folder,
// offsets from grAb) with Freedoom's PLAYPAL: every lump must come back with
// Freedoom's pixels and offsets. A flat's pixel of colour 247 may come back
// as the lower index of the same colour, as a flat has no transparency.
Changed DeutexBuildsTheExports(const ScratchDir& dir, const std::map<std::string, GraphicLump>& byFile) {
  const std::map<int, std::string> sections = DeutexSections();
  const Bytes playpal = LumpBytes(FindLump("PLAYPAL"));
  std::map<std::string, std::string> wadinfo;
  for (const auto& [file, lump] : byFile) {
    const std::string& section = sections.at(lump.index);
    fs::create_directories(dir / "dxin" / section);
    fs::copy_file(dir / file, dir / "dxin" / section / DeutexFileName(lump.name));
    wadinfo[section] += lump.name + "\n";
  }
  std::string info;
  for (const auto& [section, names] : wadinfo) info += "[" + section + "]\n" + names;
  std::ofstream(dir / "dxin" / "wadinfo.txt") << info;
  fs::create_directories(dir / "iwad");
  if (!fs::exists(dir / "iwad" / "doom2.wad")) fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  Shell("cd '" + (dir / "dxin").string() + "' && /usr/games/deutex -doom2 ../iwad -dir . -pngoffsets"
        " -build wadinfo.txt built.wad >/dev/null 2>&1");
  const Bytes built = dir.Read("dxin/built.wad");
  const TestWad parsed = ParseWad(built);
  std::map<std::string, Bytes> lumps;
  for (const TestRecord& record : parsed.records) lumps[record.name] = LumpData(built, record);

  Changed changed;
  for (const auto& [file, lump] : byFile) {
    const Bytes original = LumpBytes(lump.index);
    const Drawn a = DrawLump(original.data(), static_cast<int32_t>(original.size()), lump.kind);
    const Bytes& back = lumps[lump.name];
    const bool drawable = lump.kind == 2 ? back.size() == 4096 : back.size() >= 8;
    const Drawn b = drawable ? DrawLump(back.data(), static_cast<int32_t>(back.size()), lump.kind) : Drawn{};
    const bool sameShape = a.width == b.width && a.height == b.height && a.left == b.left && a.top == b.top;
    int differ = sameShape ? 0 : static_cast<int>(a.pixels.size());
    for (size_t k = 0; sameShape && k < a.pixels.size(); ++k) {
      const uint8_t was = a.pixels[k], is = b.pixels[k];
      const bool sameBlack =
          lump.kind == 2 && was == 247 && std::equal(&playpal[was * 3], &playpal[was * 3 + 3], &playpal[is * 3]);
      differ += was != is && !sameBlack;
    }
    changed.compared += static_cast<int>(a.pixels.size());
    if (differ > 0 && changed.lumps++ == 0) changed.first = lump.name;
    changed.pixels += differ;
  }
  fs::remove_all(dir / "dxin");
  return changed;
}

TEST(PngFreedoomTest, EveryPictureAndFlatGoesOutAndSpritesComeBackWithTheirOffsets) {
  LoadWad(kFreedoom2);
  const std::vector<GraphicLump> graphics = GraphicLumps(true);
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
    // The game palette as Freedoom's PLAYPAL holds it.
    EXPECT_TRUE(probe.plte == Bytes(playpal.begin(), playpal.begin() + 768));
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
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().extension() == ".PNG";
  EXPECT_EQ(files, byFile.size());

  // deutex reads them with Freedoom's pixels.
  const Changed changed = DeutexBuildsTheExports(dir, byFile);
  std::printf("deutex read %zu of ZEB's PNGs, %d pixels: %d changed\n", byFile.size(), changed.compared,
              changed.pixels);
  EXPECT_GT(changed.compared, 13000000);
  EXPECT_EQ(changed.pixels, 0) << changed.lumps << " lumps change, the first " << changed.first;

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

  // The same pictures as an editor that works in RGBA saves them (PIL's
  // conversion, each in the game's exact colours, transparent where the
  // file says so), grAb put back after the header: one F8 brings every
  // sprite back as it was.
  static const char* kToRgba = R"(
import io, os, sys
from PIL import Image
folder = sys.argv[1]
converted = 0
for name in sorted(os.listdir(folder)):
    if not name.endswith(".PNG"):
        continue
    path = os.path.join(folder, name)
    data = open(path, "rb").read()
    at = data.find(b"grAb")
    grab = data[at - 4:at + 16] if at >= 4 else b""
    out = io.BytesIO()
    Image.open(path).convert("RGBA").save(out, "PNG")
    rgba = out.getvalue()
    open(path, "wb").write(rgba[:33] + grab + rgba[33:])
    converted += 1
print(converted)
)";
  EXPECT_EQ(std::stoi(Python(dir, kToRgba, {dir.path().string()})), kSprites);
  fs::remove(dir / "spr.wad");
  RunPngProbe({(dir / "TROOA1.PNG").string()});
  const PngProbe rgba = ReadPngProbe((dir / "TROOA1.PNG").string());
  EXPECT_EQ(rgba.mode, "RGBA");
  EXPECT_TRUE(rgba.hasGrab);
  fs::remove(dir / "TROOA1.PNG.probe");
  ImportAllSpritesAndCompare(dir);
}

}  // namespace
}  // namespace zeb::testing
