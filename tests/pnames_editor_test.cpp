// The PNames editor on Freedoom: names appended from marked resources and
// deleted, saved as a RAW file and into a PWAD, discarded with ESC; and the
// outputs that the writers refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

constexpr uint8_t kF2 = 60, kF10 = 68;

std::vector<std::string> FreedoomPNames() {
  std::istringstream in(TextureTool({"pnames", kFreedoom2, "-"}));
  std::vector<std::string> names;
  std::string name;
  while (in >> name) names.push_back(name);
  return names;
}

std::vector<std::string> NamesOf(const std::vector<uint8_t>& lump) {
  std::vector<std::string> names;
  const uint32_t count = Get32(lump, 0);
  EXPECT_EQ(lump.size(), 4 + 8 * static_cast<size_t>(count));
  for (uint32_t i = 0; i < count && 12 + 8 * i <= lump.size(); ++i) {
    std::string name(lump.begin() + 4 + 8 * i, lump.begin() + 12 + 8 * i);
    names.push_back(name.substr(0, name.find('\0')));
  }
  return names;
}

// The name deleted is the last one added: a name in the middle would move
// the numbers of the textures that follow it, which a RAW file cannot carry.
TEST(PNamesEditorTest, AppendThreeDeleteOneSaveRaw) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const auto records = ReadRecords(dir.Read("DOOM2.WAD"));
  size_t troo = 0;
  while (records[troo].Name() != "TROOA1") ++troo;
  Driver driver(dir);
  driver.Alt('p').Key(13);
  driver.Extended(kF2).Key(' ').Keys("trooa1   ").Key(27);  // mark three, done
  driver.Extended(79).Key('-').Extended(kF10).Key(13);
  driver.Key(27);
  driver.Run();
  std::vector<std::string> expected = FreedoomPNames();
  for (size_t i = troo; i < troo + 2; ++i) expected.push_back(records[i].Name());
  EXPECT_EQ(NamesOf(dir.Read("PNAMES.RAW")), expected);
}

TEST(PNamesEditorTest, SaveIntoPwadCarriesItsResourcesOver) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> texture1 = TextureLump({{"MYWALL", 8, 8, {{0, 0, 1}}}}), other(33, 5);
  dir.Write("MY.WAD", BuildWad({{"TEXTURE1", texture1}, {"PNAMES", PNamesLump({"OLD"})}, {"OTHER", other}}));
  Driver driver(dir);
  driver.Alt('p').Key(13).Key('-').Extended(kF10).Keys("my.wad\r").Key(27);
  driver.Run();
  const std::vector<uint8_t> wad = dir.Read("MY.WAD");
  const auto records = ReadRecords(wad);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(std::string(wad.begin(), wad.begin() + 4), "PWAD");
  EXPECT_EQ(records[0].Name(), "TEXTURE1");
  EXPECT_EQ(std::vector<uint8_t>(wad.begin() + records[0].offset, wad.begin() + records[0].offset + records[0].size),
            texture1);
  EXPECT_EQ(records[1].Name(), "OTHER");
  EXPECT_EQ(std::vector<uint8_t>(wad.begin() + records[1].offset, wad.begin() + records[1].offset + records[1].size),
            other);
  EXPECT_EQ(records[2].rawName, std::string("PNAMES\0\0", 8));
  std::vector<std::string> expected = FreedoomPNames();
  expected.erase(expected.begin());
  EXPECT_EQ(NamesOf({wad.begin() + records[2].offset, wad.begin() + records[2].offset + records[2].size}), expected);
}

TEST(PNamesEditorTest, EscapeDiscardsTheEditsAndUsageFollowsTheTextures) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const auto names = FreedoomPNames();
  std::string user = TextureTool({"lastuser", kFreedoom2, "TEXTURE1", "0"});
  user.pop_back();
  ASSERT_FALSE(user.empty());
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('t').Key(13).Key(27);  // shots 0-3: the texture resource is read
  driver.Alt('p').Key(13);          // 4-6
  driver.Key('-');                  // 7: the list as opened
  driver.Key(27);                   // 8: first name deleted
  driver.Key(13).Key(27).Key(27);   // 10: opened again
  driver.Run();
  const auto& shots = recorder.shots;
  ASSERT_EQ(shots.size(), 12u);
  EXPECT_EQ(Text(shots[7], 36, 10, 31), "Viewing/Editing PNames resource");
  EXPECT_EQ(Text(shots[7], 7, 2, 8), (names[0] + "        ").substr(0, 8));
  EXPECT_EQ(Text(shots[7], 55, 8, static_cast<int>(user.size())), user);
  EXPECT_EQ(Text(shots[8], 7, 2, 8), (names[1] + "        ").substr(0, 8));
  EXPECT_EQ(Text(shots[8], 2, 2, 5), "1    ");
  // Read again from the file: the first name is back, and no texture is
  // known to use it until a texture resource is read again.
  EXPECT_EQ(Text(shots[10], 7, 2, 8), (names[0] + "        ").substr(0, 8));
  EXPECT_EQ(Text(shots[10], 55, 8, 8), std::string(8, ' '));
}

TEST(PNamesEditorTest, NamesWithoutResourceAndAnEmptyList) {
  for (const auto& names : {std::vector<std::string>{"NOSUCH", "PATCHA"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(names.size());
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad({{"PNAMES", PNamesLump(names)}, {"PATCHA", SolidPicture(8, 8, 100)}}, "IWAD"));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    std::vector<int> modes;
    driver.presenter().onKeyRead = [&, record = driver.presenter().onKeyRead](platform::Machine& m) {
      record(m);
      modes.push_back(m.videoMode);
    };
    // SPACE and RET do nothing on either; "-" deletes the name under the
    // cursor and F2 does nothing on an empty list.
    driver.Key(13);                                // 0
    driver.Key(' ').Key(13).Key('-');              // 1: opened
    if (names.empty()) driver.Extended(kF2);
    driver.Key(27).Key(27);
    driver.Run();
    const auto& shots = recorder.shots;
    ASSERT_GE(shots.size(), 5u);
    for (int mode : modes) EXPECT_EQ(mode, 3);
    EXPECT_EQ(shots[2], shots[1]);
    EXPECT_EQ(shots[3], shots[1]);
    const int patchSize = 8 + 4 * 8 + 8 * 13;
    if (names.empty()) {
      for (size_t shot = 4; shot <= 6; ++shot) EXPECT_EQ(shots[shot], shots[1]) << shot;
      EXPECT_EQ(ListText(shots[1], 2), std::string(20, ' '));
      EXPECT_EQ(CursorRowOn(shots[1]), 0);
    } else {
      EXPECT_EQ(ListText(shots[1], 2), "1    NOSUCH" + std::string(9, ' '));
      EXPECT_EQ(ListText(shots[1], 3), ListLine(2, "PATCHA", patchSize));
      EXPECT_EQ(ListText(shots[4], 2), ListLine(1, "PATCHA", patchSize));
    }
  }
}

// Writing over the WAD the browser reads, or over a RAW file that is no
// texture resource, is refused with message 3 and changes nothing.
TEST(PNamesEditorTest, RefusedOutputsStayByteForByte) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> junk = {0xFF, 0xFF, 0, 0, 1, 2, 3};
  dir.Write("JUNK.RAW", junk);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('p').Key(13).Extended(kF10).Keys("doom2.wad\r").Key(' ');
  driver.Alt('t').Key(13);
  for (const char* outfile : {"doom2.wad", "junk.raw"}) {
    driver.Extended(kF2).Keys(std::string("\r") + outfile + "\r\r\r").Key(' ');
    driver.Key(' ').Extended(kF2).Key(' ').Key(13).Extended(kF10).Key(' ');
  }
  driver.Key(27).Key(27);
  driver.Run();
  int refused = 0;
  for (const Screen& s : recorder.shots) refused += Text(s, 20, 11, 40) == "          Error writing file!           ";
  EXPECT_GE(refused, 3);
  std::ifstream a(kFreedoom2, std::ios::binary), b(dir / "DOOM2.WAD", std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)));
  EXPECT_EQ(dir.Read("JUNK.RAW"), junk);
  EXPECT_FALSE(std::filesystem::exists(dir / "ZEB.TMP"));
}

}  // namespace
}  // namespace zeb::testing

namespace zeb::testing {
namespace {

// A PNAMES count far beyond its names: the list takes what the file holds
// and the editor, the texture directory and its views end cleanly.
TEST(PNamesEditorTest, DamagedCountEndsCleanly) {
  std::vector<uint8_t> pnames = PNamesLump({"PATCHA"});
  Put32(pnames, 0, 70000);
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad({{"PNAMES", pnames},
                                   {"PATCHA", SolidPicture(8, 8, 100)},
                                   {"TEXTURE1", TextureLump({{"WALLA", 16, 16, {{0, 0, 0}, {0, 0, 5}}}})}},
                                  "IWAD"));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Key(13).Extended(79).Key(13).Key(' ').Key(27);              // the editor: End, view
  driver.Alt('t').Key(13).Extended(59).Key(' ').Key(13).Key(' ');   // textures: F1, view
  driver.Key(27).Key(27);
  const RunResult result = driver.Run();
  EXPECT_EQ(result.status, 0);
  ASSERT_GE(recorder.shots.size(), 2u);
  EXPECT_EQ(Text(recorder.shots[1], 7, 2, 6), "PATCHA");
}

}  // namespace
}  // namespace zeb::testing
