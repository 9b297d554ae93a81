// Pictures larger than 320 x 200, up to 4096 x 4096: the tall-patch rule
// both ways against deutex, which lumps the classification takes for
// pictures (and that it takes no other lump of Freedoom than before), the
// viewer's fitted and full-size views against PIL's scaling, and Freedoom
// 2's PUNGB0 and a wide sky out and in as GIF, PCX and PNG through F3, F7,
// F8 and F9, checked with PIL and deutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/platform/machine.h"
#include "zeb/view/large_picture.h"
#include "zeb/view/palettes.h"
#include "zeb/view/picture_format.h"
#include "zeb/view/viewers.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kF3 = 61, kF7 = 65, kF8 = 66, kF9 = 67;
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kF1 = 59;

IndexedBitmap MakeBitmap(int width, int height, const std::function<uint8_t(int, int)>& colour) {
  IndexedBitmap bitmap(width, height, kTransparentIndex);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.Row(y)[x] = colour(x, y);
  return bitmap;
}

// An opaque colour that is never 247.
uint8_t Opaque(int value) {
  const uint8_t colour = static_cast<uint8_t>(value);
  return colour == kTransparentIndex ? 246 : colour;
}

// A picture lump from columns of posts given by their stored top deltas.
struct RawPost {
  int delta;
  Bytes pixels;
};
Bytes RawPicture(int width, int height, const std::vector<std::vector<RawPost>>& columns) {
  Bytes lump = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0, 0, 0, 0};
  lump.resize(8 + 4 * columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    PutU32(lump, 8 + 4 * c, static_cast<uint32_t>(lump.size()));
    for (const RawPost& post : columns[c]) {
      lump.push_back(static_cast<uint8_t>(post.delta));
      lump.push_back(static_cast<uint8_t>(post.pixels.size()));
      lump.push_back(0);
      lump.insert(lump.end(), post.pixels.begin(), post.pixels.end());
      lump.push_back(0);
    }
    lump.push_back(0xFF);
  }
  return lump;
}

// What PIL (and a few lines of Python for grAb) read from the image files
// of a folder: size, mode, offsets, palette indices.
struct Decoded {
  int width = 0, height = 0;
  std::string mode;
  bool hasGrab = false;
  int grabX = 0, grabY = 0;
  Bytes pixels;
};
std::map<std::string, Decoded> DecodeFolder(const ScratchDir& dir, const fs::path& folder) {
  static const char* kScript = R"(
import os, struct, sys
from PIL import Image
folder, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
for name in sorted(os.listdir(folder)):
    if os.path.splitext(name)[1].lower() not in (".png", ".gif", ".pcx"):
        continue
    path = os.path.join(folder, name)
    im = Image.open(path)
    im.load()
    data = open(path, "rb").read()
    at = data.find(b"grAb")
    grab = struct.unpack(">ii", data[at + 4:at + 12]) if at >= 4 else None
    open(os.path.join(out, name + ".idx"), "wb").write(im.tobytes())
    print(name, im.size[0], im.size[1], im.mode, 1 if grab else 0, *(grab or (0, 0)))
)";
  const fs::path out = dir / ("decoded-" + folder.filename().string());
  std::istringstream listing(Python(dir, kScript, {folder.string(), out.string()}));
  std::map<std::string, Decoded> decoded;
  std::string name;
  Decoded d;
  int grab = 0;
  while (listing >> name >> d.width >> d.height >> d.mode >> grab >> d.grabX >> d.grabY) {
    d.hasGrab = grab != 0;
    std::ifstream in(out / (name + ".idx"), std::ios::binary);
    d.pixels = Bytes(std::istreambuf_iterator<char>(in), {});
    decoded[name] = d;
  }
  return decoded;
}

// Where two pixel arrays of a width first differ, for the failure message.
std::string FirstDifference(const Bytes& a, const Bytes& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "at (" + std::to_string(i % width) + ", " + std::to_string(i / width) + "): " + std::to_string(a[i]) +
             " and " + std::to_string(b[i]);
  return "none";
}

// deutex extracts the sprites and patches of wad as PNG files (with grAb)
// into folder/sprites and folder/patches, in Freedoom 2's palette.
void DeutexExtract(const ScratchDir& dir, const std::string& wad, const std::string& folder) {
  fs::create_directories(dir / "iwad");
  if (!fs::exists(dir / "iwad" / "doom2.wad")) fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  fs::create_directories(dir / folder);
  Shell("cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir '" + folder + "' -png -xtract '" +
        wad + "' >/dev/null 2>&1");
}

// Pictures for the tall-patch rule: runs across rows 254 and 508, gaps
// longer than a step, single rows at the ends, and the largest height.
struct TallCase {
  const char* name;
  int width, height;
  std::function<uint8_t(int, int)> colour;
};
std::vector<TallCase> TallCases() {
  return {
      {"FULL700", 3, 700, [](int x, int y) { return Opaque(x * 50 + y); }},
      {"GAPS", 5, 1000,
       [](int x, int y) -> uint8_t {
         const bool hole[5] = {y >= 253 && y <= 255, y >= 300 && y < 900, y != 999, y % 7 == 3, y < 508};
         return hole[x] ? kTransparentIndex : Opaque(y * 3 + x);
       }},
      {"EDGE255", 2, 255, [](int x, int y) { return x == 1 && y != 254 ? kTransparentIndex : Opaque(y); }},
      {"HIGHEST", 1, 4096, [](int, int y) { return y >= 2000 && y < 2400 ? kTransparentIndex : Opaque(y / 3); }},
  };
}

// The tall-patch rule both ways: ZEB's tall pictures come back from its own
// drawer and from deutex's extraction with every pixel, and deutex's own
// tall pictures (built from those PNGs) are whole pictures to ZEB with the
// same pixels.
TEST(LargePictureTest, TallPicturesKeepEveryRowBothWaysWithDeutex) {
  ScratchDir dir;
  std::vector<TestLump> lumps = {{"P_START", {}}};
  std::map<std::string, IndexedBitmap> bitmaps;
  for (const TallCase& c : TallCases()) {
    SCOPED_TRACE(c.name);
    const IndexedBitmap bitmap = MakeBitmap(c.width, c.height, c.colour);
    const Bytes lump = EncodePicture(RowsOf(bitmap), c.width, c.height, 3, -4);
    EXPECT_TRUE(IsValidPicture(lump.data(), static_cast<int64_t>(lump.size())));
    const IndexedBitmap back = PictureToBitmap(lump.data(), static_cast<int32_t>(lump.size()));
    EXPECT_EQ(back.width, c.width);
    EXPECT_TRUE(back.pixels == bitmap.pixels);
    lumps.push_back({c.name, lump});
    bitmaps[c.name] = bitmap;
  }
  lumps.push_back({"P_END", {}});
  dir.Write("TALL.WAD", BuildWad("PWAD", lumps));
  DeutexExtract(dir, "TALL.WAD", "dx");
  std::map<std::string, Decoded> decoded = DecodeFolder(dir, dir / "dx" / "patches");
  ASSERT_EQ(decoded.size(), bitmaps.size());
  for (const auto& [name, bitmap] : bitmaps) {
    SCOPED_TRACE(name);
    std::string file = name;
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    const Decoded& d = decoded[file + ".png"];
    EXPECT_EQ(d.width, bitmap.width);
    EXPECT_EQ(d.height, bitmap.height);
    EXPECT_TRUE(d.pixels == bitmap.pixels) << FirstDifference(d.pixels, bitmap.pixels, bitmap.width);
    EXPECT_EQ(d.grabX, 3);
    EXPECT_EQ(d.grabY, -4);
  }

  // deutex builds its own tall pictures from the PNGs it wrote: up to 2048
  // rows (it refuses taller ones), and without gaps of more than 254 rows
  // (deutex 5.2.2 places the posts below such a gap wrongly, as its own
  // extraction shows).
  bitmaps.erase("HIGHEST");
  bitmaps.erase("GAPS");
  std::ofstream(dir / "dx" / "wadinfo.txt") << "[patches]\nFULL700\nEDGE255\n";
  const std::string log = Shell("cd '" + (dir / "dx").string() +
                                "' && /usr/games/deutex -doom2 ../iwad -dir . -build wadinfo.txt ../BUILT.WAD 2>&1");
  ASSERT_TRUE(fs::exists(dir / "BUILT.WAD")) << log;
  const Bytes built = dir.Read("BUILT.WAD");
  // deutex matches the PNG's colours: of the game palette's equal entries
  // (Doom's whites, 4 and 168) it takes the first.
  LoadWad(kFreedoom2);
  const Bytes playpal = LumpBytes(FindLump("PLAYPAL"));
  auto colours = [&](const Bytes& pixels) {
    Bytes rgb;
    for (uint8_t p : pixels)
      if (p == kTransparentIndex)
        rgb.insert(rgb.end(), {1, 2, 3});
      else
        rgb.insert(rgb.end(), playpal.begin() + 3 * p, playpal.begin() + 3 * p + 3);
    return rgb;
  };
  for (const auto& [name, bitmap] : bitmaps) {
    SCOPED_TRACE(name);
    const Bytes lump = LumpNamed(built, name);
    ASSERT_GE(lump.size(), 8u);
    EXPECT_TRUE(IsValidPicture(lump.data(), static_cast<int64_t>(lump.size())));
    const Bytes got = PictureToBitmap(lump.data(), static_cast<int32_t>(lump.size())).pixels;
    EXPECT_TRUE(colours(got) == colours(bitmap.pixels))
        << FirstDifference(colours(got), colours(bitmap.pixels), 3 * bitmap.width);
  }
}

// A top delta is the row in pictures of up to 254 rows, as the games read
// it; in taller ones a delta not above the previous post's top row counts
// from that row.
TEST(LargePictureTest, TopDeltasAreRowsUpTo254RowsAndStepsBelow) {
  const Bytes five = {1, 2, 3, 4, 5}, two = {8, 9};
  struct Case {
    const char* what;
    int height;
    std::vector<RawPost> posts;
    std::vector<std::pair<int, uint8_t>> drawn;  // row, colour
  };
  const Case cases[] = {
      {"a later post higher up, 200 rows", 200, {{100, five}, {50, two}}, {{100, 1}, {104, 5}, {50, 8}, {51, 9}}},
      {"the same bytes, 254 rows", 254, {{100, five}, {50, two}}, {{100, 1}, {50, 8}, {51, 9}}},
      {"the same bytes, 300 rows", 300, {{100, five}, {50, two}}, {{100, 1}, {104, 5}, {150, 8}, {151, 9}}},
      {"an empty step to 254, then 0", 600, {{254, {}}, {0, two}}, {{254, 8}, {255, 9}}},
      {"steps of 254 from 254", 800, {{254, {}}, {254, {}}, {254, two}}, {{762, 8}, {763, 9}}},
      {"a delta above the top is a row", 400, {{10, five}, {200, two}}, {{10, 1}, {200, 8}, {201, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes lump = RawPicture(1, c.height, {c.posts});
    const IndexedBitmap bitmap = PictureToBitmap(lump.data(), static_cast<int32_t>(lump.size()));
    ASSERT_EQ(bitmap.height, c.height);
    int opaque = 0;
    for (int y = 0; y < c.height; ++y) opaque += bitmap.Row(y)[0] != kTransparentIndex;
    int expected = 0;
    for (const auto& [row, colour] : c.drawn) EXPECT_EQ(bitmap.Row(row)[0], colour) << row;
    for (const RawPost& post : c.posts) expected += static_cast<int>(post.pixels.size());
    EXPECT_EQ(opaque, expected);
  }
}

// The lumps built for the classification: whole pictures beyond 320 x 200
// and the faults that keep a lump from being one.
Bytes WholePicture(int width, int height, int16_t left = 0, int16_t top = 0) {
  const IndexedBitmap bitmap =
      MakeBitmap(width, height, [](int x, int y) { return (x + y) % 11 == 0 ? kTransparentIndex : Opaque(x ^ y); });
  return EncodePicture(RowsOf(bitmap), width, height, left, top);
}

TEST(LargePictureTest, ClassifiedAsPicturesOnlyWhenWhole) {
  struct Case {
    Lump lump;
    std::string type, usage;
    int graphicKind;
  };
  Bytes intoTable = WholePicture(400, 10);
  PutU32(intoTable, 8 + 4 * 7, 8 + 4 * 399);
  Bytes beyondLump = WholePicture(400, 10);
  PutU32(beyondLump, 8 + 4 * 399, static_cast<uint32_t>(beyondLump.size()));
  Bytes belowPicture = RawPicture(330, 10, std::vector<std::vector<RawPost>>(330, {{5, Bytes(6, 1)}}));
  Bytes cutOff = WholePicture(1024, 128);
  cutOff.pop_back();  // the last column's end marker
  Bytes overlapping = RawPicture(330, 10, std::vector<std::vector<RawPost>>(330, {{2, Bytes(4, 1)}, {5, {1}}}));
  Bytes twoEmpty = RawPicture(2, 600, {{{254, {}}, {0, {}}, {0, {1}}}, {{0, {1}}}});
  Bytes wholeTall = RawPicture(2, 600, {{{254, {}}, {0, {1}}}, {{0, {1}}}});
  // 4096 columns that share one post.
  Bytes widest = {0, 16, 1, 0, 0, 0, 0, 0};
  widest.resize(8 + 4 * 4096);
  for (int c = 0; c < 4096; ++c) PutU32(widest, 8 + 4 * c, static_cast<uint32_t>(widest.size()));
  widest.insert(widest.end(), {0, 1, 7, 7, 7, 0xFF});
  Bytes tooWide = widest;
  tooWide[1] = 0x10, tooWide[0] = 1;  // 4097 columns, one more than the table has
  const Case cases[] = {
      {{"SKYBIG", WholePicture(1024, 128)}, "Graphic Resource [1024,128]", "", 1},
      {{"PUNGZ0", WholePicture(345, 101, -68, -75)}, "Graphic Resource [345,101]", "Fist", 1},
      {{"TALLA0", WholePicture(40, 700)}, "Graphic Resource [ 40,700]", "", 1},
      {{"TALLB0", wholeTall}, "Graphic Resource [  2,600]", "", 1},
      {{"WIDEST", widest}, "Graphic Resource [4096,1]", "", 1},
      // A name of another kind takes the picture's place only when whole.
      {{"DSWIDE", WholePicture(330, 20)}, "Graphic Resource [330, 20]", "", 1},
      {{"DSTABLE", intoTable}, "Sound Resource", "", 0},
      {{"INTOTAB", intoTable}, "Unknown", "", 0},
      {{"BEYOND", beyondLump}, "Unknown", "", 0},
      {{"BELOW", belowPicture}, "Unknown", "", 0},
      {{"CUTOFF", cutOff}, "Unknown", "", 0},
      {{"OVERLAP", overlapping}, "Unknown", "", 0},
      {{"TWOEMPTY", twoEmpty}, "Unknown", "", 0},
      {{"TOOWIDE", tooWide}, "Unknown", "", 0},
  };
  std::vector<Lump> lumps;
  for (const Case& c : cases) lumps.push_back(c.lump);
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad(lumps, "IWAD"));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  std::vector<std::string> types, usages;
  std::vector<int> kinds;
  driver.presenter().onKeyRead = [&](platform::Machine& m) {
    Screen s(m.textMemory, m.textMemory + 4000);
    types.push_back(Text(s, 27, 8, 28));
    usages.push_back(Text(s, 55, 8, 21));
    kinds.push_back(GraphicKind);
  };
  for (size_t i = 1; i < lumps.size(); ++i) driver.Extended(kDown);
  driver.Run();
  ASSERT_GE(types.size(), 2 * lumps.size() - 1);
  for (size_t i = 0; i < lumps.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(types[2 * i], c.type + std::string(28 - c.type.size(), ' ')) << c.lump.name;
    EXPECT_EQ(usages[2 * i], c.usage + std::string(21 - c.usage.size(), ' ')) << c.lump.name;
    EXPECT_EQ(kinds[2 * i], c.graphicKind) << c.lump.name;
  }
}

// The sanitizers' allocation hooks, where the tests run with them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*, size_t))
    __attribute__((weak));
bool watchAllocations = false;
size_t largestAllocation = 0;
void OnMalloc(const volatile void*, size_t size) {
  if (watchAllocations) largestAllocation = std::max(largestAllocation, size);
}
void OnFree(const volatile void*, size_t) {}

// A directory entry whose first words and column table make a large
// picture but whose size runs far past the file's end (a damaged WAD): no
// picture, and the classification allocates nothing of the size it claims,
// whatever the claim (it once took gigabytes for it at each cursor step).
TEST(LargePictureTest, EntryClaimingMoreThanTheFileIsNoPictureAndNotAllocated) {
  if (__sanitizer_install_malloc_and_free_hooks == nullptr) GTEST_SKIP() << "needs the sanitizers' hooks";
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(installed);
  ScratchDir dir;
  const Bytes tall = RawPicture(7, 1200, std::vector<std::vector<RawPost>>(7, {{3, Bytes(5, 9)}}));
  const Bytes wide = WholePicture(400, 10);
  for (const int32_t claimed : {int32_t{1} << 24, 1313425492, INT32_MAX}) {
    SCOPED_TRACE(claimed);
    std::vector<uint8_t> wad = BuildWad({{"TALLPIC", tall}, {"WIDEPIC", wide}, {"WHOLE", wide}});
    const size_t directory = Get32(wad, 8);
    Put32(wad, directory + 4, static_cast<uint32_t>(claimed));
    Put32(wad, directory + 16 + 4, static_cast<uint32_t>(claimed));
    dir.Write("DAMAGED.WAD", wad);
    LoadWad((dir / "DAMAGED.WAD").c_str());
    std::vector<int> kinds;
    largestAllocation = 0;
    watchAllocations = true;
    for (int i = 0; i < EntryCount; ++i) {
      CurrentEntry = i;
      ClassifyEntry();
      kinds.push_back(GraphicKind);
    }
    watchAllocations = false;
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 1}));
    EXPECT_LT(largestAllocation, size_t{1} << 20);
  }
  OpenWad.reset();
}

// In both Freedoom IWADs the classification takes every lump as it did when
// only pictures up to 320 x 200 counted (GraphicLumps keeps that rule), but
// PUNGB0, the 345-pixel-wide fist, which both have; and every picture of
// the old rule is a whole picture by the new check.
TEST(LargePictureTest, FreedoomClassifiedAsBeforeButForPungb0) {
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    SCOPED_TRACE(wad);
    LoadWad(wad);
    std::vector<int> before(static_cast<size_t>(EntryCount), 0);
    for (const GraphicLump& lump : GraphicLumps()) before[static_cast<size_t>(lump.index)] = lump.kind;
    std::vector<std::string> changed;
    int whole = 0, pictures = 0;
    for (int i = 0; i < EntryCount; ++i) {
      CurrentEntry = i;
      ClassifyEntry();
      if (GraphicKind != before[static_cast<size_t>(i)]) changed.push_back(ResourceDirectory[i].name);
      if (before[static_cast<size_t>(i)] != 1) continue;
      const Bytes bytes = LumpBytes(i);
      ++pictures;
      whole += IsValidPicture(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    EXPECT_EQ(changed, std::vector<std::string>{"PUNGB0"});
    EXPECT_EQ(whole, pictures);
    EXPECT_GT(pictures, 1000);
  }
}

class LargePictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Pc().Reset();
    platform::Pc().SetPresenter(&presenter);
  }
  void TearDown() override {
    platform::Pc().SetPresenter(nullptr);
    SetDefaultSettings();
    ApplyDerivedValues();
  }
  platform::HeadlessPresenter presenter;
};

// The screens the viewer shows for a picture larger than the screen, one at
// each key read, against PIL: fitted by nearest neighbour at pixel centres
// (PIL's NEAREST), full size around the middle after an arrow, moved a
// quarter screen by each further one and kept on the picture, fitted again
// by Home. Any other key leaves, an extended one taken whole.
TEST_F(LargePictureViewTest, FittedPannedAndFittedAgainAsPilScalesAndCrops) {
  ScratchDir dir;
  LoadWad(kFreedoom2);
  const Bytes pung = LumpBytes(FindLump("PUNGB0"));
  struct Case {
    const char* name;
    Bytes lump;
  };
  std::vector<Case> cases = {
      {"PUNGB0", pung},
      {"TALL", WholePicture(64, 1000, 5, 6)},
      {"HALF", EncodePicture(RowsOf(MakeBitmap(640, 400, [](int x, int y) { return Opaque(x / 2 * 3 + y / 2); })),
                             640, 400, 0, 0)},
  };
  std::vector<Lump> lumps;
  for (const Case& c : cases) lumps.push_back({c.name, c.lump});
  dir.Write("VIEW.WAD", BuildWad(lumps));
  // The screens PIL expects: fitted, and a 320 x 200 crop at each view.
  static const char* kScript = R"(
import sys
from PIL import Image
w, h, sw, sh = (int(v) for v in sys.argv[2:6])
im = Image.frombytes("P", (w, h), open(sys.argv[1], "rb").read())
out = im.resize((sw, sh), Image.NEAREST).tobytes()
for view in sys.argv[6:]:
    left, top = (int(v) for v in view.split(","))
    out += im.crop((left, top, left + min(w, 320), top + min(h, 200))).tobytes()
open(sys.argv[1] + ".out", "wb").write(out)
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWad((dir / "VIEW.WAD").c_str());
    Settings[kWindowAndRealPalette] = 2;
    ApplyDerivedValues();
    const int index = FindLump(c.name);
    ListTop = index;
    CursorRow = 2;
    CurrentEntry = index;
    ClassifyEntry();
    ASSERT_EQ(GraphicKind, 1);
    const IndexedBitmap bitmap = PictureToBitmap(c.lump.data(), static_cast<int32_t>(c.lump.size()));
    const int w = bitmap.width, h = bitmap.height;
    dir.Write("pixels", bitmap.pixels);
    const ScreenRect fit = FittedRect(w, h);
    // The views: fitted; Right from the middle; Right; Down; Up, Left; Home.
    const int middleX = std::max((w - 320) / 2, 0), middleY = std::max((h - 200) / 2, 0);
    auto clampX = [&](int x) { return std::clamp(x, 0, std::max(w - 320, 0)); };
    auto clampY = [&](int y) { return std::clamp(y, 0, std::max(h - 200, 0)); };
    std::vector<std::pair<int, int>> views = {{clampX(middleX + 80), middleY}};
    views.push_back({clampX(views[0].first + 80), middleY});
    views.push_back({views[1].first, clampY(middleY + 50)});
    views.push_back({views[2].first, clampY(views[2].second - 50)});
    views.push_back({clampX(views[3].first - 80), views[3].second});
    std::vector<std::string> arguments = {(dir / "pixels").string(), std::to_string(w), std::to_string(h),
                                          std::to_string(fit.width), std::to_string(fit.height)};
    for (const auto& [x, y] : views) arguments.push_back(std::to_string(x) + "," + std::to_string(y));
    Python(dir, kScript, arguments);
    const Bytes pil = dir.Read("pixels.out");

    std::vector<Bytes> screens;
    presenter.onKeyRead = [&](platform::Machine& m) {
      if (m.videoMode == 0x13) screens.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
    };
    presenter.AddExtendedKey(kRight);
    presenter.AddExtendedKey(kRight);
    presenter.AddExtendedKey(kDown);
    presenter.AddExtendedKey(kUp);
    presenter.AddExtendedKey(kLeft);
    presenter.AddExtendedKey(kHome);
    presenter.AddExtendedKey(kF1);  // leaves, taken whole
    presenter.AddKey('x');
    ShowGraphic();
    EXPECT_EQ(platform::Pc().ReadKey(), 'x');
    // Each extended key is read as its 0 and its scan code: one screen at
    // the 0 of each.
    ASSERT_EQ(screens.size(), 14u);
    for (size_t k = 0; k < 7; ++k) screens[k] = screens[2 * k];

    auto expectFrame = [&](const Bytes& screen, int x0, int y0, int fw, int fh) {
      // White frame one pixel around, corners left out; 247 shows the holes.
      for (int x = std::max(x0, 0); x < std::min(x0 + fw, 320); ++x) {
        if (y0 >= 1) {
          EXPECT_EQ(screen[(y0 - 1) * 320 + x], 4) << x;
        }
        if (y0 + fh < 200) {
          EXPECT_EQ(screen[(y0 + fh) * 320 + x], 4) << x;
        }
      }
      for (int y = std::max(y0, 0); y < std::min(y0 + fh, 200); ++y) {
        if (x0 >= 1) {
          EXPECT_EQ(screen[y * 320 + x0 - 1], 4) << y;
        }
        if (x0 + fw < 320) {
          EXPECT_EQ(screen[y * 320 + x0 + fw], 4) << y;
        }
      }
    };
    for (int shot : {0, 6}) {
      SCOPED_TRACE(shot);
      const Bytes& screen = screens[shot];
      Bytes region;
      for (int y = 0; y < fit.height; ++y)
        region.insert(region.end(), screen.begin() + (fit.y + y) * 320 + fit.x,
                      screen.begin() + (fit.y + y) * 320 + fit.x + fit.width);
      EXPECT_TRUE(region == Bytes(pil.begin(), pil.begin() + fit.width * fit.height));
      expectFrame(screen, fit.x, fit.y, fit.width, fit.height);
      // Nothing outside the picture and its frame.
      int outside = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
          outside += (x < fit.x - 1 || x > fit.x + fit.width || y < fit.y - 1 || y > fit.y + fit.height) &&
                     screen[y * 320 + x] != 0;
      EXPECT_EQ(outside, 0);
    }
    size_t at = static_cast<size_t>(fit.width * fit.height);
    const int cropW = std::min(w, 320), cropH = std::min(h, 200);
    const int x0 = w > 320 ? 0 : (320 - w) / 2, y0 = h > 200 ? 0 : (200 - h) / 2;
    for (size_t v = 0; v < views.size(); ++v) {
      SCOPED_TRACE(v);
      const Bytes& screen = screens[v + 1];
      Bytes region;
      for (int y = 0; y < cropH; ++y)
        region.insert(region.end(), screen.begin() + (y0 + y) * 320 + x0, screen.begin() + (y0 + y) * 320 + x0 + cropW);
      EXPECT_TRUE(region == Bytes(pil.begin() + at, pil.begin() + at + cropW * cropH));
      at += static_cast<size_t>(cropW * cropH);
      expectFrame(screen, x0 - views[v].first * (w > 320), y0 - views[v].second * (h > 200), w, h);
    }
    EXPECT_EQ(platform::Pc().videoMode, 0x03);
  }
}

// PUNGB0 of Freedoom 2 and a 1024 x 128 sky with holes out through F3 as
// GIF, PCX and PNG, and back through F8 (each format into its own PWAD),
// F9 (RAW) and F7 (into the IWAD in place). The files hold deutex's pixels
// of the originals (PIL reads them), the PNGs its offsets; what comes back
// is what deutex extracts from the originals, pixels and offsets.
TEST(LargePictureTransferTest, Pungb0AndAWideSkyOutAndBackInEveryFormat) {
  LoadWad(kFreedoom2);
  const Bytes pung = LumpBytes(FindLump("PUNGB0"));
  const Bytes playpal = LumpBytes(FindLump("PLAYPAL"));
  const IndexedBitmap skyBitmap = MakeBitmap(1024, 128, [](int x, int y) {
    return (x % 97 == 5 && y < 20) || (y == 127 && x > 1000) ? kTransparentIndex : Opaque(x / 4 + y * 5);
  });
  const Bytes sky = EncodePicture(RowsOf(skyBitmap), 1024, 128, 512, 100);
  ScratchDir dir;
  const std::vector<TestLump> lumps = {{"PLAYPAL", playpal}, {"S_START", {}}, {"PUNGB0", pung}, {"S_END", {}},
                                       {"P_START", {}},         {"SKYBIG", sky},  {"P_END", {}}};
  dir.Write("DOOM2.WAD", BuildWad("IWAD", lumps));
  dir.Write("SRC.WAD", BuildWad("PWAD", lumps));
  WriteDefaultConfig(dir);
  {
    Driver driver(dir);
    // PUNGB0 is entry 2, SKYBIG entry 5.
    auto at = [&](int entry) -> Driver& {
      driver.Extended(kHome);
      for (int i = 0; i < entry; ++i) driver.Extended(kDown);
      return driver;
    };
    for (const char* file : {"pung.gif\r", "pung.pcx\r", "pung.png\r"}) at(2).Extended(kF3).Keys(file);
    for (const char* file : {"sky.gif\r", "sky.pcx\r", "sky.png\r"}) at(5).Extended(kF3).Keys(file);
    // F8: Infile, Outfile, the sizes, the offsets. GIF and PCX carry no
    // offsets: the sky's positive ones are typed (PUNGB0's negative ones
    // are proposed); a PNG's come from its grAb.
    at(2).Extended(kF8).Keys("pung.gif\rgif.wad\r\r\r\r\r");
    at(5).Extended(kF8).Keys("sky.gif\rgif.wad\r\r\r512\r100\r");
    at(2).Extended(kF8).Keys("pung.png\rpng.wad\r\r\r\r\r");
    at(5).Extended(kF8).Keys("sky.png\rpng.wad\r\r\r\r\r");
    at(2).Extended(kF9).Keys("pung.pcx\rpung.raw\r\r\r\r\r");
    at(5).Extended(kF7).Keys("sky.pcx\r\r\r512\r100\r");
    driver.Run();
  }

  DeutexExtract(dir, "SRC.WAD", "theirs");
  std::map<std::string, Decoded> theirs = DecodeFolder(dir, dir / "theirs" / "sprites");
  theirs.merge(DecodeFolder(dir, dir / "theirs" / "patches"));
  ASSERT_EQ(theirs.size(), 2u);
  const Decoded& pungTheirs = theirs["pungb0.png"];
  const Decoded& skyTheirs = theirs["skybig.png"];
  EXPECT_EQ(pungTheirs.width, 345);
  EXPECT_EQ(pungTheirs.grabX, -68);
  EXPECT_EQ(pungTheirs.grabY, -75);
  EXPECT_EQ(skyTheirs.width, 1024);
  EXPECT_TRUE(skyTheirs.pixels == skyBitmap.pixels);

  // The exported files.
  std::map<std::string, Decoded> files = DecodeFolder(dir, dir.path());
  for (const std::string format : {"gif", "pcx", "png"}) {
    for (const auto& [file, original] : {std::pair{"pung." + format, &pungTheirs}, std::pair{"sky." + format, &skyTheirs}}) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(files.count(file));
      const Decoded& d = files[file];
      EXPECT_EQ(d.mode, "P");
      EXPECT_EQ(d.width, original->width);
      EXPECT_EQ(d.height, original->height);
      EXPECT_TRUE(d.pixels == original->pixels);
      EXPECT_EQ(d.hasGrab, format == "png");
      if (format == "png") {
        EXPECT_EQ(d.grabX, original->grabX);
        EXPECT_EQ(d.grabY, original->grabY);
      }
    }
  }

  // What came back, wrapped with the section markers deutex files them by.
  const Bytes open = dir.Read("DOOM2.WAD");
  const std::map<std::string, std::pair<Bytes, Bytes>> back = {
      {"gif", {LumpNamed(dir.Read("gif.wad"), "PUNGB0"), LumpNamed(dir.Read("gif.wad"), "SKYBIG")}},
      {"png", {LumpNamed(dir.Read("png.wad"), "PUNGB0"), LumpNamed(dir.Read("png.wad"), "SKYBIG")}},
      {"pcx", {dir.Read("pung.raw"), LumpNamed(open, "SKYBIG")}},
  };
  for (const auto& [format, lumps] : back) {
    SCOPED_TRACE(format);
    ASSERT_GE(lumps.first.size(), 8u);
    ASSERT_GE(lumps.second.size(), 8u);
    const std::string wad = format + "-back.wad";
    dir.Write(wad, BuildWad("PWAD", {{"S_START", {}},
                                     {"PUNGB0", lumps.first},
                                     {"S_END", {}},
                                     {"P_START", {}},
                                     {"SKYBIG", lumps.second},
                                     {"P_END", {}}}));
    DeutexExtract(dir, wad, format + "-mine");
    std::map<std::string, Decoded> mine = DecodeFolder(dir, dir / (format + "-mine") / "sprites");
    mine.merge(DecodeFolder(dir, dir / (format + "-mine") / "patches"));
    for (const char* name : {"pungb0.png", "skybig.png"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(mine.count(name));
      const Decoded &a = mine[name], &b = theirs[name];
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.height, b.height);
      EXPECT_EQ(a.grabX, b.grabX);
      EXPECT_EQ(a.grabY, b.grabY);
      EXPECT_TRUE(a.pixels == b.pixels);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
