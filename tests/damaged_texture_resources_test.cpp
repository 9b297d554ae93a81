// Damaged texture and PNAMES resources: what can be read is shown, and the
// user is told once, as the resource is opened, how much that is.
#include <gtest/gtest.h>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

std::vector<uint8_t> WithCount(std::vector<uint8_t> lump, uint32_t count) {
  Put32(lump, 0, count);
  return lump;
}

TEST(DamagedTextureResourcesTest, TheUserIsToldHowMuchWasRead) {
  const std::vector<uint8_t> two = TextureLump({{"WALLA", 16, 16, {{0, 0, 0}}}, {"WALLB", 16, 16, {{4, 4, 1}}}});
  const std::vector<uint8_t> three =
      TextureLump({{"WALLA", 16, 16, {{0, 0, 0}}}, {"WALLB", 16, 16, {{4, 4, 0}}}, {"WALLC", 8, 8, {{0, 0, 1}}}});
  const std::vector<uint8_t> names = PNamesLump({"PATCHA", "PATCHB"});
  std::vector<uint8_t> outside = three;
  Put32(outside, 8, 5000);  // WALLB's record
  std::vector<uint8_t> manyPatches = two;
  // WALLB, the last record, claims 30,000 patch records; one is there.
  const uint32_t wallb = Get32(two, 8);
  manyPatches[wallb + 20] = 30000 & 0xFF;
  manyPatches[wallb + 21] = 30000 >> 8;

  struct Case {
    const char* what;
    std::vector<uint8_t> pnames, texture1;
    bool openPNames;  // else the texture directory
    std::vector<std::string> told;
    std::vector<std::string> listed;
  };
  const std::vector<std::string> walls = {"WALLA", "WALLB"}, patches = {"PATCHA", "PATCHB"};
  const Case cases[] = {
      {"record outside", names, outside, false, {"TEXTURE1 is damaged:", "2 of 3 textures read."}, {"WALLA", "WALLC"}},
      {"empty texture resource", names, {}, false, {"TEXTURE1 is damaged:", "0 textures read."}, {}},
      {"two-byte texture resource", names, {2, 0}, false, {"TEXTURE1 is damaged:", "0 textures read."}, {}},
      {"count 100,000", names, WithCount(two, 100000), false, {"TEXTURE1 is damaged:", "2 of 100000 textures read."}, walls},
      {"count -1", names, WithCount(two, 0xFFFFFFFF), false, {"TEXTURE1 is damaged:", "2 textures read."}, walls},
      {"count 65,538", names, WithCount(two, 65538), false, {"TEXTURE1 is damaged:", "2 of 65538 textures read."}, walls},
      {"30,000 patches", names, manyPatches, false,
       {"TEXTURE1 is damaged:", "2 of 2 textures read.", "1 patch list cut short."}, walls},
      {"sound texture resource", names, two, false, {}, walls},
      {"PNAMES count 100,000", WithCount(names, 100000), two, true, {"PNAMES is damaged:", "2 of 100000 names read."},
       patches},
      {"PNAMES count -1", WithCount(names, 0xFFFFFFFF), two, true, {"PNAMES is damaged:", "2 names read."}, patches},
      {"PNAMES count 65,538", WithCount(names, 65538), two, true, {"PNAMES is damaged:", "2 of 65538 names read."},
       patches},
      {"empty PNAMES", {}, two, true, {"PNAMES is damaged:", "0 names read."}, {}},
      {"two-byte PNAMES", {2, 0}, two, true, {"PNAMES is damaged:", "0 names read."}, {}},
      {"sound PNAMES", names, two, true, {}, patches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // The lump after PNAMES looks like names: none of them may be listed.
    dir.Write("DOOM2.WAD", BuildWad({{"PNAMES", c.pnames},
                                     {"PATCHA", SolidPicture(8, 8, 100)},
                                     {"PATCHB", SolidPicture(8, 8, 110)},
                                     {"TEXTURE1", c.texture1}},
                                    "IWAD"));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    if (c.openPNames)
      driver.Key(13);
    else
      driver.Alt('t').Key(13);
    // The box takes a key; then the list goes down, up and is left.
    if (!c.told.empty()) driver.Key(' ');
    driver.Extended(80).Extended(72).Key(27).Key(27);
    const RunResult result = driver.Run();
    EXPECT_EQ(result.status, 0);

    const auto shown = MessagesShown(recorder.shots);
    if (c.told.empty())
      EXPECT_TRUE(shown.empty());
    else
      EXPECT_EQ(shown, std::vector<std::vector<std::string>>{c.told});
    // The list as it stands after the box, or as opened.
    size_t opened = c.openPNames ? 1 : 3;
    for (size_t i = 0; i < recorder.shots.size(); ++i)
      if (!MessageLines(recorder.shots[i]).empty()) {
        opened = i + 1;
        break;
      }
    ASSERT_LT(opened, recorder.shots.size());
    const Screen& list = recorder.shots[opened];
    for (size_t k = 0; k < c.listed.size(); ++k)
      EXPECT_EQ(Text(list, 7, 2 + static_cast<int>(k), 8), (c.listed[k] + "        ").substr(0, 8)) << k;
    EXPECT_EQ(ListText(list, 2 + static_cast<int>(c.listed.size())), std::string(20, ' '));
  }
}

}  // namespace
}  // namespace zeb::testing
