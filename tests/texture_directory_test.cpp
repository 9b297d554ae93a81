// The texture directory on Freedoom's texture resources and on damaged
// ones: the list, its keys and search, the patch list, and the composed
// texture compared pixel for pixel with an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

// The list line of texture number k (from 1) as the directory shows it.
std::string TextureLine(int k, const std::string& name) {
  char line[32];
  std::snprintf(line, sizeof line, "%-5d%-9s      ", k, name.c_str());
  return line;
}

std::string SizeField(int width, int height) {
  char text[32];
  std::snprintf(text, sizeof text, "Texture data [%3d,%3d]", width, height);
  return text;
}

int FirstWithPrefix(const std::vector<ListedTexture>& list, const std::string& prefix) {
  for (size_t i = 0; i < list.size(); ++i)
    if (strncasecmp(list[i].name.c_str(), prefix.c_str(), prefix.size()) == 0) return static_cast<int>(i);
  return -1;
}

TEST(TextureDirectoryTest, BrowsesAndSearchesFreedoomTexture1) {
  const auto textures = ListTextures(kFreedoom2, "TEXTURE1");
  ASSERT_EQ(textures.size(), 903u);
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('t').Key(13);                   // shots 0-2: browser
  driver.Keys("starz").Key(8);               // 3: opened; 7: after "star"
  driver.Extended(79).Extended(71).Extended(81).Extended(80).Key(27).Key(27);
  driver.Run();
  const auto& shots = recorder.shots;
  ASSERT_EQ(shots.size(), 19u);

  const Screen& opened = shots[3];
  EXPECT_EQ(Text(opened, 2, 1, 22), "Num  Name            \263");
  EXPECT_EQ(Text(opened, 39, 10, 23), "Texture-Patch-Directory");
  EXPECT_EQ(Text(opened, 26, 12, 50), " RET - View texture       Esc - Abort             ");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(ListText(opened, row), TextureLine(row - 1, textures[row - 2].name));
  EXPECT_EQ(CursorNumber(opened), 1);
  EXPECT_EQ(Text(opened, 27, 8, 22), SizeField(textures[0].width, textures[0].height));
  EXPECT_EQ(Text(opened, 55, 8, 5), "1    ");

  // "star" in lower case finds the first STAR texture; "starz" stays there.
  const int star = FirstWithPrefix(textures, "STAR");
  ASSERT_GT(star, 10);
  for (int shot : {7, 8, 9}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CursorNumber(shots[shot]), star + 1);
    EXPECT_EQ(CursorRowOn(shots[shot]), 12);
    EXPECT_EQ(Text(shots[shot], 27, 8, 22), SizeField(textures[star].width, textures[star].height));
  }
  EXPECT_EQ(Text(shots[8], 27, 22, 6), "starz ");
  EXPECT_EQ(Text(shots[9], 27, 22, 6), "star  ");

  const Screen& end = shots[11];  // End
  EXPECT_EQ(CursorNumber(end), 903);
  EXPECT_EQ(CursorRowOn(end), 23);
  EXPECT_EQ(ListText(end, 2), TextureLine(882, textures[881].name));
  EXPECT_EQ(CursorNumber(shots[13]), 1);  // Home
  EXPECT_EQ(CursorNumber(shots[15]), 22);  // PgDn: the list starts at 22
  EXPECT_EQ(ListText(shots[15], 2), TextureLine(22, textures[21].name));
  EXPECT_EQ(CursorNumber(shots[17]), 23);  // Down

  // Back in the browser on TEXTURE1 with an empty search field.
  const Screen& back = shots[18];
  EXPECT_EQ(Text(back, 42, 10, 18), "Resource-Directory");
  EXPECT_EQ(Text(back, 7, CursorRowOn(back), 8), "TEXTURE1");
  EXPECT_EQ(Text(back, 27, 22, 8), std::string(8, ' '));
}

TEST(TextureDirectoryTest, ShorterResourceBringsTheKeptPositionInside) {
  const auto second = ListTextures(kFreedoom1, "TEXTURE2");
  ASSERT_GT(second.size(), 22u);
  ScratchDir dir;
  dir.Copy(kFreedoom1, "DOOM.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('t').Key(13).Extended(79).Key(27);  // TEXTURE1, End, leave
  driver.Keys("texture2").Key(13).Key(27);       // TEXTURE2
  driver.Key(13).Key(27).Key(27);                // TEXTURE2 again
  driver.Run();
  const auto& shots = recorder.shots;
  ASSERT_EQ(shots.size(), 19u);
  for (int shot : {15, 17}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CursorNumber(shots[shot]), static_cast<int>(second.size()));
    EXPECT_EQ(CursorRowOn(shots[shot]), 23);
    EXPECT_EQ(ListText(shots[shot], 23), TextureLine(static_cast<int>(second.size()), second.back().name));
    EXPECT_EQ(Text(shots[shot], 27, 22, 8), std::string(8, ' '));
  }
}

TEST(TextureDirectoryTest, ViewedTexturesMatchAnIndependentComposition) {
  const auto textures = ListTextures(kFreedoom2, "TEXTURE1");
  std::istringstream outside(TextureTool({"outside", kFreedoom2, "TEXTURE1"}));
  std::vector<std::string> names = {textures[0].name};
  // Textures whose patches reach over their edges, and some of several
  // patches, each one that the search finds by its full name.
  std::string name;
  int takenOutside = 0;
  while (outside >> name && takenOutside < 3)
    if (name != names[0] && textures[static_cast<size_t>(FirstWithPrefix(textures, name))].name == name) {
      names.push_back(name);
      ++takenOutside;
    }
  ASSERT_EQ(takenOutside, 3);
  int takenSeveral = 0;
  for (const ListedTexture& t : textures)
    if (t.patches >= 4 && takenSeveral < 2 && std::find(names.begin(), names.end(), t.name) == names.end() && textures[static_cast<size_t>(FirstWithPrefix(textures, t.name))].name == t.name) {
      names.push_back(t.name);
      ++takenSeveral;
    }

  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  std::filesystem::create_directory(dir / "shots");
  setenv("ZEB_SCREENSHOT", (dir / "shots").c_str(), 1);
  Driver driver(dir);
  driver.Alt('t').Key(13);
  for (const std::string& n : names) {
    std::string lower;
    for (char c : n) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    driver.Keys(lower).Key(13).Key(' ');
    for (int i = 0; i < 8; ++i) driver.Key(8);
  }
  driver.Key(27).Key(27);
  driver.Run();
  unsetenv("ZEB_SCREENSHOT");
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    char png[32];
    std::snprintf(png, sizeof png, "zeb-%04zu.png", i + 1);
    EXPECT_EQ(TextureTool({"compare", kFreedoom2, "TEXTURE1", names[i], (dir / "shots" / png).string()}), "0\n");
  }
}

// A small IWAD whose TEXTURE1 is given; PNAMES names a patch that exists
// and one that does not.
std::vector<uint8_t> FixtureWad(const std::vector<uint8_t>& texture1) {
  return BuildWad({{"PNAMES", PNamesLump({"PATCHA", "NOSUCH"})},
                   {"PATCHA", SolidPicture(8, 8, 100)},
                   {"TEXTURE1", texture1}},
                  "IWAD");
}

TEST(TextureDirectoryTest, DamagedResourcesEndCleanly) {
  const std::vector<uint8_t> good = TextureLump({{"WALLA", 16, 16, {{0, 0, 0}}}, {"WALLB", 16, 16, {{4, 4, 0}}}});
  struct Case {
    const char* what;
    std::vector<uint8_t> lump;
    int listed;            // textures the list shows
    const char* firstPatch;  // first name of F1's list on the first texture
    bool damaged;          // a box tells so as the resource opens
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> lump = good;
    Put32(lump, 0, 1000000);  // positions beyond the resource
    cases.push_back({"huge count", lump, 2, "PATCHA", true});
  }
  {
    std::vector<uint8_t> lump = good;
    Put32(lump, 8, 5000);  // the second record outside
    cases.push_back({"record outside", lump, 1, "PATCHA", true});
  }
  {
    std::vector<uint8_t> lump = good;
    lump[4 + 8 + 8 + 4 + 4 + 4] = 0xFF;  // 255 patch records, one present
    cases.push_back({"patch count beyond", lump, 2, "PATCHA", true});
  }
  cases.push_back({"patch number beyond PNAMES",
                   TextureLump({{"WALLA", 16, 16, {{0, 0, 7}, {0, 0, 1}}}}), 1, "????????", false});
  cases.push_back({"patch without resource", TextureLump({{"WALLA", 16, 16, {{0, 0, 1}}}}), 1, "NOSUCH", false});
  cases.push_back({"no textures", TextureLump({}), 0, nullptr, false});
  cases.push_back({"two bytes", {1, 0}, 0, nullptr, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", FixtureWad(c.lump));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    std::vector<std::vector<uint8_t>> frames;
    driver.presenter().onKeyRead = [&, record = driver.presenter().onKeyRead](platform::Machine& m) {
      record(m);
      if (m.videoMode == 0x13) frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
    };
    driver.Alt('t').Key(13);          // 0-2
    if (c.damaged) driver.Key(' ');   // 3: the box that tells so
    const size_t box = c.damaged ? 1 : 0;
    driver.Extended(59).Key(' ');     // 3: opened, 5: patch list
    driver.Key(13).Key(' ');          // 6: view, 7: shown
    driver.Extended(60).Extended(79).Key(27).Key(27);
    const RunResult result = driver.Run();
    EXPECT_EQ(result.status, 0);
    const auto& shots = recorder.shots;
    ASSERT_GE(shots.size(), 8u + box);
    EXPECT_EQ(MessageLines(shots[3]).empty(), !c.damaged);
    const Screen& opened = shots[3 + box];
    for (int row = 2; row < 2 + c.listed; ++row) EXPECT_EQ(Text(opened, 2, row, 1), std::to_string(row - 1));
    EXPECT_EQ(ListText(opened, 2 + c.listed), std::string(20, ' '));
    if (c.listed == 0) {
      // Nothing to show, list or view: the keys leave the screen as it was.
      EXPECT_EQ(CursorRowOn(opened), 0);
      EXPECT_TRUE(frames.empty());
      for (size_t shot = 4 + box; shot < shots.size() - 1; ++shot) EXPECT_EQ(shots[shot], opened) << shot;
      continue;
    }
    EXPECT_EQ(Text(shots[5 + box], 27, 10, static_cast<int>(std::strlen(c.firstPatch))), c.firstPatch);
    ASSERT_EQ(frames.size(), 1u);
    // PATCHA is drawn (colour 100) only where the record names it.
    const int x0 = (320 - 16) / 2, y0 = (200 - 16) / 2;
    const bool drawn = std::string(c.firstPatch) == "PATCHA";
    EXPECT_EQ(frames[0][(y0 + 2) * 320 + x0 + 2], drawn ? 100 : 0);
    EXPECT_EQ(frames[0][(y0 + 12) * 320 + x0 + 12], 0);
  }
}

}  // namespace
}  // namespace zeb::testing

namespace zeb::testing {
namespace {

TEST(TextureDirectoryTest, WideTexturesAndLongPatchLists) {
  struct Case {
    int width, height, patches;
    const char* size;      // the panel's size field from column 41
    const char* place65;   // what the 65th place of the patch list shows
  };
  const Case cases[] = {
      {1200, 1000, 70, "1200,1000]", "...     "},
      {64, 128, 65, " 64,128]  ", "PATCHA  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<TestPatch> patches(static_cast<size_t>(c.patches), TestPatch{0, 0, 0});
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad({{"PNAMES", PNamesLump({"PATCHA"})},
                                     {"PATCHA", SolidPicture(8, 8, 100)},
                                     {"TEXTURE1", TextureLump({{"WIDE", c.width, c.height, patches}})}},
                                    "IWAD"));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Alt('t').Key(13).Extended(59).Key(27).Key(27);
    driver.Run();
    const auto& shots = recorder.shots;
    ASSERT_GE(shots.size(), 7u);
    EXPECT_EQ(Text(shots[3], 27, 8, 24), std::string("Texture data [") + c.size);
    EXPECT_EQ(Text(shots[3], 55, 8, 5), std::to_string(c.patches) + "   ");
    EXPECT_EQ(Text(shots[5], 67, 21, 8), "PATCHA  ");  // the 64th
    EXPECT_EQ(Text(shots[5], 67, 22, 8), c.place65);
    EXPECT_EQ(Text(shots[5], 76, 22, 2), " \263");
  }
}

}  // namespace
}  // namespace zeb::testing
