// The texture patch editor driven by keys, and the texture writer's three
// outputs checked with deutex and independent readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF10 = 68;
constexpr uint8_t kDown = 80, kRight = 77, kPgDn = 81;

struct Patch {
  std::string name;
  int index = -1;  // directory index of its resource
  int width = 0, height = 0;
};

// PNAMES entry n of a WAD and the picture it stands for (the last entry of
// that name), read with the test's own readers.
Patch PatchOf(const std::string& wad, const std::vector<uint8_t>& bytes, int n) {
  std::istringstream names(TextureTool({"pnames", wad, "-"}));
  Patch patch;
  for (int i = 0; i <= n; ++i) names >> patch.name;
  const auto records = ReadRecords(bytes);
  for (size_t i = 0; i < records.size(); ++i)
    if (strcasecmp(records[i].Name().c_str(), patch.name.c_str()) == 0) patch.index = static_cast<int>(i);
  const uint32_t at = records[static_cast<size_t>(patch.index)].offset;
  patch.width = bytes[at] | bytes[at + 1] << 8;
  patch.height = bytes[at + 2] | bytes[at + 3] << 8;
  return patch;
}

// Keys of one editor run from the texture directory: the dialog, the first
// two PNAMES entries marked, the patch first in directory order placed in
// the bottom-right corner, the other moved right `right` times and down 2,
// then saved.
void ComposeTwoPatchTexture(Driver& driver, const std::string& name, const std::string& outfile, int right) {
  driver.Extended(kF2).Keys(name + "\r" + outfile + "\r128\r64\r");
  driver.Key(' ');                  // the box
  driver.Keys("  ").Extended(kF2);  // mark two, go on
  driver.Key(' ').Extended(kPgDn).Key(13);
  driver.Extended(kDown).Key(' ');
  for (int i = 0; i < right; ++i) driver.Extended(kRight);
  driver.Extended(kDown).Extended(kDown).Key(13);
  driver.Extended(kF10);
}

size_t CountTextures(const std::vector<std::string>& listing) {
  size_t n = 0;
  for (const std::string& line : listing) n += line[0] != '*';
  return n;
}

std::vector<uint8_t> LumpData(const std::vector<uint8_t>& wad, const WadRecord& record) {
  return {wad.begin() + record.offset, wad.begin() + record.offset + record.size};
}

TEST(PatchEditorTest, TwoPatchTextureSavedToWadRawAndText) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> iwad = dir.Read("DOOM2.WAD");
  Patch a = PatchOf(kFreedoom2, iwad, 0), b = PatchOf(kFreedoom2, iwad, 1);
  if (b.index < a.index) std::swap(a, b);
  Driver driver(dir);
  driver.Alt('t').Key(13);
  // A name of 11 characters: its first 8 in the resource, all in the text.
  ComposeTwoPatchTexture(driver, "mywallpaper", "new.wad", 3);
  ComposeTwoPatchTexture(driver, "mywallpaper", "new.raw", 3);
  ComposeTwoPatchTexture(driver, "mywallpaper", "new.txt", 3);
  driver.Key(27).Key(27);
  driver.Run();

  const std::vector<std::string> expected = {
      "MYWALLPA 128 64", "* " + a.name + " " + std::to_string(128 - a.width) + " " + std::to_string(64 - a.height),
      "* " + b.name + " 3 2"};
  const auto listing = DeutexTextures(dir, "NEW.WAD", "texture1");
  EXPECT_EQ(TextureLines(listing, "MYWALLPA"), expected);
  EXPECT_EQ(CountTextures(listing), 904u);

  const std::vector<uint8_t> wad = dir.Read("NEW.WAD");
  const auto records = ReadRecords(wad);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Name(), "TEXTURE1");
  const std::vector<uint8_t> resource = LumpData(wad, records[0]);
  // The RAW file is the same resource; every first field is 0 and the new
  // patch records end in 1 and 0.
  EXPECT_EQ(dir.Read("NEW.RAW"), resource);
  ASSERT_EQ(Get32(resource, 0), 904u);
  for (uint32_t i = 0; i < 904; ++i) EXPECT_EQ(Get32(resource, Get32(resource, 4 + 4 * i) + 8), 0u) << i;
  const uint32_t mine = Get32(resource, 4 + 4 * 903);
  EXPECT_EQ(std::string(resource.begin() + mine, resource.begin() + mine + 8), std::string("MYWALLPA", 8));
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(resource[mine + 22 + 10 * k + 6], 1);
    EXPECT_EQ(resource[mine + 22 + 10 * k + 8], 0);
  }

  char text[256];
  std::snprintf(text, sizeof text, "%-24s%-8d%d\r\n*       %-16s%-8d%d\r\n*       %-16s%-8d%d\r\n", "MYWALLPAPER", 128, 64,
                a.name.c_str(), 128 - a.width, 64 - a.height, b.name.c_str(), 3, 2);
  const std::vector<uint8_t> txt = dir.Read("NEW.TXT");
  EXPECT_EQ(std::string(txt.begin(), txt.end()), text);
}

TEST(PatchEditorTest, SavingAgainReplacesInPlaceAndKeepsThePwadsResources) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> level(40, 7), texture2 = TextureLump({{"OLDTEX", 8, 8, {{0, 0, 0}}}});
  dir.Write("NEW.WAD", BuildWad({{"MAP01", {}}, {"THINGS", level}, {"TEXTURE2", texture2}}));
  const std::vector<uint8_t> iwad = dir.Read("DOOM2.WAD");
  Patch a = PatchOf(kFreedoom2, iwad, 0), b = PatchOf(kFreedoom2, iwad, 1);
  if (b.index < a.index) std::swap(a, b);
  Driver driver(dir);
  driver.Alt('t').Key(13);
  ComposeTwoPatchTexture(driver, "mywall", "new.wad", 3);
  // The name of the first texture replaces that texture where it stands.
  ComposeTwoPatchTexture(driver, "", "new.wad", 5);
  ComposeTwoPatchTexture(driver, "mywall", "new.wad", 9);
  // An existing RAW file is the source of the old textures.
  ComposeTwoPatchTexture(driver, "mywall", "new.raw", 3);
  ComposeTwoPatchTexture(driver, "second", "new.raw", 4);
  driver.Key(27).Key(27);
  driver.Run();

  const std::vector<uint8_t> raw = dir.Read("NEW.RAW");
  ASSERT_EQ(Get32(raw, 0), 905u);
  const uint32_t last = Get32(raw, 4 + 4 * 904), before = Get32(raw, 4 + 4 * 903);
  EXPECT_EQ(std::string(raw.begin() + before, raw.begin() + before + 8), std::string("MYWALL\0\0", 8));
  EXPECT_EQ(std::string(raw.begin() + last, raw.begin() + last + 8), std::string("SECOND\0\0", 8));

  const std::vector<uint8_t> wad = dir.Read("NEW.WAD");
  const auto records = ReadRecords(wad);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Name(), "MAP01");
  EXPECT_EQ(LumpData(wad, records[1]), level);
  EXPECT_EQ(LumpData(wad, records[2]), texture2);
  EXPECT_EQ(records[3].Name(), "TEXTURE1");
  EXPECT_EQ(std::string(wad.begin(), wad.begin() + 4), "PWAD");

  const auto listing = DeutexTextures(dir, "NEW.WAD", "texture1");
  const auto original = ListTextures(kFreedoom2, "TEXTURE1");
  EXPECT_EQ(CountTextures(listing), 904u);
  EXPECT_EQ(listing[0], original[0].name + " 128 64");
  EXPECT_EQ(listing[2], "* " + b.name + " 5 2");
  const auto mine = TextureLines(listing, "MYWALL");
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[2], "* " + b.name + " 9 2");
}

// An IWAD whose PNAMES names a patch of 32,000 bytes and a small one.
std::vector<uint8_t> LimitsWad() {
  std::vector<uint8_t> big = SolidPicture(8, 8, 100);
  big.resize(32000, 0);
  return BuildWad({{"PNAMES", PNamesLump({"BIGA", "SMALLB"})},
                   {"BIGA", big},
                   {"SMALLB", SolidPicture(4, 4, 120)},
                   {"TEXTURE1", TextureLump({{"BASE", 16, 16, {{0, 0, 0}}}})}},
                  "IWAD");
}

std::string MessageOn(const Screen& s) { return Text(s, 20, 11, 40); }

TEST(PatchEditorTest, LimitsAndTheirMessages) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", LimitsWad());
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  std::vector<std::vector<uint8_t>> frames;
  driver.presenter().onKeyRead = [&, record = driver.presenter().onKeyRead](platform::Machine& m) {
    record(m);
    if (m.videoMode == 0x13) frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
  };
  driver.Alt('t').Key(13).Extended(kF2).Keys("\r\r300\r-5\r").Key(' ');
  driver.Extended(kF2).Key(' ');                             // message 9
  driver.Keys("  ").Extended(kF2);                           // both marked
  driver.Extended(kF10).Key(' ');                            // message 10
  driver.Keys(" \r").Extended(kF2).Key(' ');                // placed at (0, 0), viewed
  driver.Keys(" \r");                                       // 64,000 bytes: accepted
  driver.Keys(" ").Key(' ');                                 // message 12
  driver.Extended(kF3).Key(' ').Extended(kDown);             // cleared, on SMALLB
  for (int i = 0; i < 64; ++i) driver.Keys(" \r");
  driver.Keys(" ").Key(' ');                                 // message 11
  driver.Extended(kF1).Key(' ');                             // placed list
  driver.Extended(kF3).Key(' ').Extended(kF10).Key(' ');     // message 10 again
  driver.Key(27).Key(27).Key(27);
  driver.Run();
  std::vector<std::string> messages;
  const Screen* placedList = nullptr;
  const Screen* full = nullptr;
  for (const Screen& s : recorder.shots) {
    if (Attr(s, 20, 11) == 0x4F && (messages.empty() || messages.back() != MessageOn(s))) messages.push_back(MessageOn(s));
    if (Text(s, 25, 9, 1) == "\303" && Text(s, 27, 10, 6) == "SMALLB") placedList = &s;
    if (!full && Text(s, 27, 20, 15) == "Used patches:64") full = &s;
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          " Editing impossible - no pnames marked! ", "     Can't save. No texture edited!     ",
                          "   Can't add. Reached maximum of 64k!   ", "Can't add.Reached maximum of 64 patches!",
                          "     Can't save. No texture edited!     "}));
  ASSERT_NE(placedList, nullptr);
  EXPECT_EQ(Text(*placedList, 67, 21, 6), "SMALLB");  // the 64th
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Text(*full, 61, 10, 8), "256,128]");
  EXPECT_FALSE(std::filesystem::exists(dir / "BASE.WAD"));
  // Positioning shows the key help in red on the top text row; the canvas
  // view shows the patch in the texture's top-left corner (256 x 128
  // centred), the frame around it, and black where nothing lies.
  ASSERT_GE(frames.size(), 2u);
  int red = 0;
  for (int at = 0; at < 8 * 320; ++at) red += frames[0][at] == 4;
  EXPECT_GT(red, 100);
  const std::vector<uint8_t>& canvas = frames[1];
  EXPECT_EQ(canvas[36 * 320 + 32], 100);
  EXPECT_EQ(canvas[43 * 320 + 39], 100);
  EXPECT_EQ(canvas[44 * 320 + 40], 0);
  EXPECT_EQ(canvas[35 * 320 + 40], 4);  // the frame, row above
  EXPECT_EQ(canvas[5 * 320 + 40], 0);   // nothing above the canvas rows
}

}  // namespace
}  // namespace zeb::testing
