// ZEB.CFG and the values derived from it.
#include <gtest/gtest.h>

#include "tests/driver.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"

namespace zeb::testing {
namespace {

// WriteSettings puts ZEB.CFG in the current directory, so the test moves into the scratch folder
// and back before reading the file. The eleven bytes expected here are the built-in values that
// the other tests start from.
TEST(SettingsTest, DefaultsAreWrittenAsElevenBytes) {
  ScratchDir dir;
  auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SetDefaultSettings();
  EXPECT_TRUE(WriteSettings());
  std::filesystem::current_path(here);
  EXPECT_EQ(dir.Read("ZEB.CFG"), (std::vector<uint8_t>{1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0}));
}

// The file holds five bytes under a lower-case name and is still read. Only those five settings
// change: the first five bytes become 2, 1, 3, 1, 0 and the last six keep their defaults.
TEST(SettingsTest, AShortFileSetsOnlyWhatItHolds) {
  ScratchDir dir;
  dir.Write("zeb.cfg", {2, 1, 3, 1, 0});
  auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SetDefaultSettings();
  EXPECT_TRUE(ReadSettings());
  std::filesystem::current_path(here);
  EXPECT_EQ(std::vector<uint8_t>(Settings, Settings + kSettingCount),
            (std::vector<uint8_t>{2, 1, 3, 1, 0, 1, 2, 1, 1, 0, 0}));
}

// Palette entry 247 takes bytes 741 to 743 (247 × 3 = 741). A setting of 2 makes that entry 0, 63,
// 63 and a setting of 1 makes it 0, 0, 0. Both palettes follow the one setting.
TEST(SettingsTest, DerivedValuesFollowTheSettings) {
  SetDefaultSettings();
  Settings[kSbBaseAdress] = 7;  // anything but 0 is 240h
  Settings[kWindowAndRealPalette] = 2;
  ApplyDerivedValues();
  EXPECT_EQ(SbBasePort, 0x240);
  EXPECT_EQ(std::vector<uint8_t>(DoomPalette + 741, DoomPalette + 744), (std::vector<uint8_t>{0, 63, 63}));
  EXPECT_EQ(std::vector<uint8_t>(HereticPalette + 741, HereticPalette + 744), (std::vector<uint8_t>{0, 63, 63}));
  Settings[kSbBaseAdress] = 0;
  Settings[kWindowAndRealPalette] = 1;
  ApplyDerivedValues();
  EXPECT_EQ(SbBasePort, 0x220);
  EXPECT_EQ(std::vector<uint8_t>(DoomPalette + 741, DoomPalette + 744), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(SettingsTest, ACfgFileIsReadAtStart) {
  // With ZEB.CFG present and "Window & real palette" YES, entry 247 is cyan.
  ScratchDir dir;
  // This file differs from the defaults in two bytes. Reading it at start gives port 240h and a
  // green component of 63 at byte 742 (247 × 3 + 1).
  dir.Write("ZEB.CFG", {1, 2, 1, 0, 0, 2, 2, 1, 1, 1, 0});
  Driver(dir).Run({"-?"});
  EXPECT_EQ(SbBasePort, 0x240);
  EXPECT_EQ(DoomPalette[742], 63);
}

}  // namespace
}  // namespace zeb::testing
