// E in the texture directory: an existing texture in the patch editor with
// its size, patches and positions, saved back in its place. Freedoom's
// textures saved unchanged give Freedoom's resource byte for byte; moved,
// removed and added patches are checked in deutex's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kF2 = 60, kF10 = 68, kUp = 72, kRight = 77, kDown = 80, kEnd = 79, kPgDn = 81;
constexpr uint8_t kEdit = 'E';

std::vector<uint8_t> LumpOf(const std::vector<uint8_t>& wad, const std::string& name) {
  for (const WadRecord& r : ReadRecords(wad))
    if (r.Name() == name) return {wad.begin() + r.offset, wad.begin() + r.offset + r.size};
  return {};
}

// A picture's size from its header.
std::pair<int, int> PictureSize(const std::vector<uint8_t>& wad, const std::string& name) {
  const std::vector<uint8_t> p = LumpOf(wad, name);
  return {p[0] | p[1] << 8, p[2] | p[3] << 8};
}

// Keys from the texture directory: the texture found by its name (typed in
// lower case), E, the dialog with the name kept, the outfile and the sizes
// kept; then the editor's keys, and F10.
void EditTexture(Driver& driver, const std::string& texture, const std::string& outfile,
                 const std::function<void(Driver&)>& keys) {
  for (char c : texture) driver.Key(static_cast<uint8_t>(std::tolower(c)));
  driver.Key(kEdit).Key('\r').Keys(outfile + "\r").Keys("\r\r");
  keys(driver);
  driver.Extended(kF10);
}

void Unchanged(Driver&) {}

TEST(TextureEditTest, TexturesSavedUnchangedGiveTheResourceByteForByte) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> texture1 = LumpOf(dir.Read("DOOM2.WAD"), "TEXTURE1");
  // The first and the last texture, one with a patch above its top, one of
  // four patches, each into a RAW file and into a PWAD.
  const std::vector<std::string> textures = {"AASHITTY", "A-MOSBK8", "GRAY2", "EXITDOOR"};
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('t').Key(13);
  for (size_t i = 0; i < textures.size(); ++i) {
    EditTexture(driver, textures[i], "SAME" + std::to_string(i) + ".RAW", Unchanged);
    EditTexture(driver, textures[i], "SAME" + std::to_string(i) + ".WAD", Unchanged);
  }
  driver.Key(27).Key(27);
  driver.Run();
  EXPECT_EQ(Text(recorder.shots.at(3), 26, 14, 50), " E   - Edit texture" + std::string(31, ' '));
  for (size_t i = 0; i < textures.size(); ++i) {
    SCOPED_TRACE(textures[i]);
    EXPECT_TRUE(dir.Read("SAME" + std::to_string(i) + ".RAW") == texture1);
    const std::vector<uint8_t> wad = dir.Read("SAME" + std::to_string(i) + ".WAD");
    ASSERT_EQ(ReadRecords(wad).size(), 1u);
    EXPECT_TRUE(LumpOf(wad, "TEXTURE1") == texture1);
  }
  // The editor's screen names the texture and its keys.
  bool shown = false;
  for (const Screen& s : recorder.shots)
    shown = shown || (Text(s, 34, 10, 27) == "Editing texture GRAY2     [" &&
                      Text(s, 26, 13, 50) == " F1    - List patches    M   - Move patch         ");
  EXPECT_TRUE(shown);
}

// Edits of EXITDOOR (DOOM3_6, DOOR3_4, DOOR3_5 and T14_5 side by side at
// y 0) and GRAY2 (its first patch at y -8), as deutex lists them: the
// texture where it stood, every other texture as it was.
TEST(TextureEditTest, MovedRemovedAndAddedPatchesAreListedByDeutexInPlace) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> iwad = dir.Read("DOOM2.WAD");
  const auto [t14w, t14h] = PictureSize(iwad, "T14_5");
  const std::vector<std::string> exitdoor = {"EXITDOOR 128 72", "* DOOR3_6 0 0", "* DOOR3_4 64 0", "* DOOR3_5 88 0",
                                             "* T14_5 112 0"};
  struct Case {
    std::string name, texture;
    std::function<void(Driver&)> keys;
    std::vector<std::string> lines;
  } cases[] = {
      {"moved",
       "EXITDOOR",
       [](Driver& d) {
         d.Extended(kDown).Key('m').Extended(kRight).Extended(kRight).Extended(kRight);
         d.Extended(kDown).Extended(kDown).Key('\r');
       },
       {"EXITDOOR 128 72", "* DOOR3_6 0 0", "* DOOR3_4 67 2", "* DOOR3_5 88 0", "* T14_5 112 0"}},
      {"moved, then ESC", "EXITDOOR",
       [](Driver& d) { d.Extended(kDown).Key('m').Extended(kRight).Key(27); }, exitdoor},
      {"removed", "EXITDOOR", [](Driver& d) { d.Extended(kDown).Key('-'); },
       {"EXITDOOR 128 72", "* DOOR3_6 0 0", "* DOOR3_5 88 0", "* T14_5 112 0"}},
      {"added", "EXITDOOR", [](Driver& d) { d.Extended(kEnd).Key(' ').Extended(kPgDn).Key('\r'); },
       {"EXITDOOR 128 72", "* DOOR3_6 0 0", "* DOOR3_4 64 0", "* DOOR3_5 88 0", "* T14_5 112 0",
        "* T14_5 " + std::to_string(128 - t14w) + " " + std::to_string(72 - t14h)}},
      {"added, then the new one moved", "EXITDOOR",
       [](Driver& d) {
         d.Extended(kEnd).Key(' ').Key('\r').Extended(kDown).Key('M').Extended(kDown).Key('\r');
       },
       {"EXITDOOR 128 72", "* DOOR3_6 0 0", "* DOOR3_4 64 0", "* DOOR3_5 88 0", "* T14_5 112 0", "* T14_5 0 1"}},
      {"moved above the top", "GRAY2", [](Driver& d) { d.Key('m').Extended(kUp).Key('\r'); },
       {"GRAY2 64 72", "* W33_7 0 -9", "* W31_1 0 56", "* DUCT1 21 16"}},
  };
  Driver driver(dir);
  driver.Alt('t').Key(13);
  for (size_t i = 0; i < std::size(cases); ++i)
    EditTexture(driver, cases[i].texture, "EDIT" + std::to_string(i) + ".WAD", cases[i].keys);
  driver.Key(27).Key(27);
  driver.Run();

  const std::vector<std::string> original = DeutexTextures(dir, "DOOM2.WAD", "texture1");
  ASSERT_EQ(TextureLines(original, "EXITDOOR"), exitdoor);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::vector<std::string> listing = DeutexTextures(dir, "EDIT" + std::to_string(i) + ".WAD", "texture1");
    EXPECT_EQ(TextureLines(listing, c.texture), c.lines);
    // The same listing with the texture's old lines in place of its new ones.
    const auto at = std::find(listing.begin(), listing.end(), c.lines[0]);
    ASSERT_NE(at, listing.end());
    std::vector<std::string> restored(listing.begin(), at);
    const std::vector<std::string> old = TextureLines(original, c.texture);
    restored.insert(restored.end(), old.begin(), old.end());
    restored.insert(restored.end(), at + static_cast<ptrdiff_t>(c.lines.size()), listing.end());
    EXPECT_EQ(restored, original);
  }
}

// The canvas the editor starts from is the texture as RET shows it.
TEST(TextureEditTest, TheEditorsCanvasIsTheTextureAsTheViewerDrawsIt) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  std::vector<std::vector<uint8_t>> frames;
  driver.presenter().onKeyRead = [&](platform::Machine& m) {
    if (m.videoMode == 0x13) frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
  };
  const std::vector<std::pair<std::string, std::pair<int, int>>> textures = {{"EXITDOOR", {128, 72}},
                                                                              {"GRAY2", {64, 72}}};
  driver.Alt('t').Key(13);
  for (const auto& [name, size] : textures) {
    for (char c : name) driver.Key(static_cast<uint8_t>(std::tolower(c)));
    driver.Key(13).Key(' ');                                           // the viewer
    driver.Key(kEdit).Key('\r').Keys("X.WAD\r").Keys("\r\r");          // the editor
    driver.Extended(kF2).Key(' ').Key(27);                             // its canvas
  }
  driver.Key(27).Key(27);
  driver.Run();
  ASSERT_EQ(frames.size(), 2 * textures.size());
  for (size_t t = 0; t < textures.size(); ++t) {
    SCOPED_TRACE(textures[t].first);
    const auto [width, height] = textures[t].second;
    const int x0 = (320 - width) / 2, y0 = (200 - height) / 2;
    int differences = 0, covered = 0;
    for (int y = y0; y < y0 + height; ++y)
      for (int x = x0; x < x0 + width; ++x) {
        differences += frames[2 * t][y * 320 + x] != frames[2 * t + 1][y * 320 + x];
        covered += frames[2 * t][y * 320 + x] != 0;
      }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(covered, width * height / 2);
  }
  EXPECT_FALSE(fs::exists(dir / "X.WAD"));
}

// Textures the editor cannot take are refused with the reason, and nothing
// is written.
TEST(TextureEditTest, TexturesTheEditorCannotTakeAreRefused) {
  std::vector<TestPatch> many(65, {0, 0, 0});
  std::vector<uint8_t> textures = TextureLump({{"WIDE", 300, 64, {{0, 0, 0}}},
                                               {"TALL", 64, 129, {{0, 0, 0}}},
                                               {"MANY", 64, 64, many},
                                               {"UNNAMED", 64, 64, {{0, 0, 0}, {0, 0, 7}}},
                                               {"MISSING", 64, 64, {{0, 0, 1}}},
                                               {"CUT", 64, 64, {{0, 0, 0}, {8, 0, 0}}}});
  textures.resize(textures.size() - 5);  // CUT's second patch record halved
  const std::vector<uint8_t> wad = BuildWad({{"PNAMES", PNamesLump({"PA", "GONE"})},
                                             {"PA", SolidPicture(8, 8, 100)},
                                             {"TEXTURE1", textures}},
                                            "IWAD");
  ScratchDir dir;
  dir.Write("DOOM2.WAD", wad);
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('t').Key(13).Key(' ');  // the box telling of CUT
  for (int i = 0; i < 6; ++i) driver.Key(kEdit).Key(' ').Extended(kDown);
  driver.Key(27).Key(27);
  driver.Run();
  const std::vector<std::vector<std::string>> expected = {
      {"TEXTURE1 is damaged:", "6 of 6 textures read.", "1 patch list cut short."},
      {"WIDE is 300 x 64: the editor", "takes textures up to 256 x 128."},
      {"TALL is 64 x 129: the editor", "takes textures up to 256 x 128."},
      {"MANY has 65 patches:", "the editor takes at most 64."},
      {"UNNAMED: patch number 7", "is not in PNAMES."},
      {"MISSING: patch GONE", "is not in the WAD."},
      {"CUT's patch list is cut short:", "it cannot be edited whole."}};
  EXPECT_EQ(MessagesShown(recorder.shots), expected);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DOOM2.WAD", "ZEB.CFG"}));
}

}  // namespace
}  // namespace zeb::testing
