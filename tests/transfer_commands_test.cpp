// The export keys F2 to F4 and the import keys F5 to F9 driven as a user
// drives them, on small WADs whose every byte the test knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/transfer_support.h"
#include "zeb/sound/sound_codecs.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

enum : uint8_t { kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kDown = 80 };

// ZEB.CFG with "Put marked to ONE PWad" as given (1 NO, 2 YES) and the
// primary formats GIF and WAV.
void WriteConfig(const ScratchDir& dir, uint8_t onePwad) { dir.Write("ZEB.CFG", {1, 1, 1, 0, 0, 1, onePwad, 1, 1, 0, 0}); }

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string ScreenText(const Screen& s) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += Text(s, 0, row, 80) + "\n";
  return text;
}

bool ShotsShow(const ScreenRecorder& recorder, const std::string& text) {
  for (const Screen& s : recorder.shots)
    if (ScreenText(s).find(text) != std::string::npos) return true;
  return false;
}

TEST(ExportTest, LumpNamesBecomeFilesOfTheCurrentFolderOnly) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  const Bytes a = Filled(10, 1), b = Filled(11, 2), c = Filled(12, 3), d = Filled(13, 4), e = Filled(14, 5);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"../X", a}, {"..", b}, {"A/B", c}, {"VILE[A1", d}, {"", e}}));
  WriteConfig(dir, 2);
  Driver driver(dir);
  driver.presenter().AddKeys("     ");  // mark all five
  driver.Extended(kF2);
  driver.Run();
  EXPECT_EQ(dir.Read("___X.RAW"), a);
  EXPECT_EQ(dir.Read("__.RAW"), b);
  EXPECT_EQ(dir.Read("A_B.RAW"), c);
  EXPECT_EQ(dir.Read("VILE1A1.RAW"), d);
  EXPECT_EQ(dir.Read("_.RAW"), e);  // not the hidden ".RAW"
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"DOOM2.WAD", "ZEB.CFG", "sub", "___X.RAW", "__.RAW", "A_B.RAW",
                                                        "VILE1A1.RAW", "_.RAW"}));
  EXPECT_TRUE(FilesIn(dir / "sub").empty());
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "X.RAW"));
}

TEST(ExportTest, PicturesTakeTheArchvileNamingAndSoundsKeepTheirNames) {
  ScratchDir dir;
  const Bytes sound = SoundLump(11025, 200);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"VILE[A1", Picture(10, 12, 5, 9)}, {"VILE[S", sound}}));
  WriteConfig(dir, 1);
  Driver driver(dir);
  driver.Keys("  ").Extended(kF3);  // both marked, one F3
  driver.Extended(kF9);              // and one F9: both files back as RAW resources
  driver.Run();
  EXPECT_TRUE(fs::exists(dir / "VILE1A1.GIF"));
  EXPECT_TRUE(fs::exists(dir / "VILE1A1.RAW"));
  EXPECT_EQ(dir.Read("VILE[S.WAV").size(), 45u + 200);
  EXPECT_EQ(dir.Read("VILE[S.RAW"), sound);
}

TEST(ExportTest, F3OnAResourceThatIsNeitherPictureNorSoundWritesNothing) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TEXT1", Bytes(5, 'x')}, {"TEXT2", Bytes(7, 'y')}}));
  WriteConfig(dir, 2);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF3).Key(13).Keys("  ").Extended(kF3).Key(13).Key(13);
  driver.Run();
  int messages = 0;
  for (size_t i = 0; i < recorder.shots.size(); ++i)
    if (ScreenText(recorder.shots[i]).find("Can't export. No GIF/WAV resource!") != std::string::npos) ++messages;
  EXPECT_EQ(messages, 3);  // once alone, once for each of the two marked
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"DOOM2.WAD", "ZEB.CFG"}));
}

// A full disk, as a file-size limit stands for it: every export that cannot
// write its file says so and leaves no part of it behind; a file that
// cannot be created at all is reported as well.
TEST(ExportTest, ExportsThatCannotWriteTheirFileSayItAndLeaveNoPartOfIt) {
  ScratchDir dir;
  Bytes noisy(320 * 200);
  for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  // A 320 x 200 picture of noise: its GIF and PCX are far above the limit.
  Bytes picture = Picture(320, 200, 0, 0);
  for (int x = 0; x < 320; ++x) {
    const size_t post = GetU32(picture, 8 + 4 * x) + 3;
    for (int y = 0; y < 200; ++y) picture[post + y] = noisy[y * 320 + x] == 247 ? 0 : noisy[y * 320 + x];
  }
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TITLEPIC", picture}, {"DSBIG", SoundLump(11025, 20000)}}));
  WriteConfig(dir, 1);
  struct Case {
    uint8_t key;
    bool onSound;
    const char* file;
  } cases[] = {{kF3, false, "T.GIF"}, {kF3, false, "T.PCX"}, {kF2, false, "T.RAW"},
               {kF3, true, "S.WAV"},  {kF3, true, "S.VOC"},  {kF2, true, "S.RAW"}};
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  int expectedMessages = 0;
  for (const Case& c : cases) {
    if (c.onSound) driver.Extended(kDown);
    driver.Extended(c.key).Keys(std::string(c.file) + "\r").Key(13);
    if (c.onSound) driver.Extended(72);  // back up
    ++expectedMessages;
  }
  // A folder that does not exist takes no file.
  driver.Extended(kF3).Keys("no/T.PCX\r").Key(13);
  driver.Extended(kF3).Keys("no/T.GIF\r").Key(13);
  expectedMessages += 2;
  {
    FileSizeLimit limit(8192);
    driver.Run();
  }
  for (const Case& c : cases) EXPECT_FALSE(fs::exists(dir / c.file)) << c.file;
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"DOOM2.WAD", "ZEB.CFG"}));
  int messages = 0;
  for (size_t i = 1; i < recorder.shots.size(); ++i) {
    const bool shown = ScreenText(recorder.shots[i]).find("Error writing file!") != std::string::npos;
    const bool before = ScreenText(recorder.shots[i - 1]).find("Error writing file!") != std::string::npos;
    messages += shown && !before;
  }
  EXPECT_EQ(messages, expectedMessages);
}

TEST(ExportTest, F4TwiceGoesIntoOnePwadAndReplacesASameNameRecord) {
  ScratchDir dir;
  const Bytes a = Filled(100, 1), b = Filled(200, 2), c = Filled(50, 3);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"ALPHA", a}, {"BETA", b}, {"ALPHA", c}}));
  WriteConfig(dir, 1);
  Driver driver(dir);
  driver.Extended(kF4).Key(13);               // ALPHA.WAD proposed
  driver.Extended(kDown).Extended(kF4).Key(13);  // ALPHA.WAD again
  driver.Extended(kDown).Extended(kF4).Key(13);  // the second ALPHA replaces the first
  driver.Run();
  const Bytes pwad = dir.Read("ALPHA.WAD");
  const TestWad parsed = ParseWad(pwad);
  EXPECT_EQ(parsed.kind, "PWAD");
  ASSERT_EQ(parsed.count, 2);
  EXPECT_EQ(parsed.records[0].name, "BETA");
  EXPECT_EQ(parsed.records[1].name, "ALPHA");
  EXPECT_EQ(LumpData(pwad, parsed.records[0]), b);
  EXPECT_EQ(LumpData(pwad, parsed.records[1]), c);
  EXPECT_TRUE(ListWad((dir / "ALPHA.WAD").string()).valid);
  EXPECT_FALSE(fs::exists(dir / "BETA.WAD"));
}

TEST(ExportTest, ThreeMarkedIntoOnePwadKeepMarksAndCursor) {
  ScratchDir dir;
  std::vector<TestLump> lumps;
  for (int i = 0; i < 30; ++i) lumps.push_back({"L" + std::to_string(i), Filled(10 + i, static_cast<uint8_t>(i))});
  dir.Write("DOOM2.WAD", BuildWad("IWAD", lumps));
  WriteConfig(dir, 2);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Mark entries 2, 3 and 26; the cursor stays on 27.
  driver.Extended(kDown).Keys("  ");
  for (int i = 0; i < 22; ++i) driver.Extended(kDown);
  driver.Keys(" ");
  driver.Extended(kF4).Keys("three\r");
  driver.Run();
  const Bytes pwad = dir.Read("three.WAD");
  const TestWad parsed = ParseWad(pwad);
  ASSERT_EQ(parsed.count, 3);
  EXPECT_EQ(parsed.records[0].name, "L1");
  EXPECT_EQ(parsed.records[1].name, "L2");
  EXPECT_EQ(parsed.records[2].name, "L25");
  EXPECT_EQ(LumpData(pwad, parsed.records[2]), Filled(35, 25));
  EXPECT_TRUE(ShotsShow(recorder, "Saving into ONE PWad"));
  const Screen& before = recorder.shots[49];  // at the key read of F4
  const Screen& after = recorder.shots.back();
  EXPECT_EQ(CursorNumber(after), 27);
  EXPECT_EQ(CursorRowOn(after), CursorRowOn(before));
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(Attr(after, 2, row), Attr(before, 2, row)) << row;
}

TEST(ImportTest, RawFilesGoIntoTheIwadAndIntoAPwad) {
  ScratchDir dir;
  const Bytes a = Filled(100, 1), b = Filled(100, 2);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"ALPHA", a}, {"BETA", b}}));
  dir.Write("ALPHA.RAW", Filled(300, 7));
  dir.Write("NEWB.RAW", Filled(40, 8));
  WriteConfig(dir, 1);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF5).Key(13);                                 // ALPHA.RAW into the IWAD
  driver.Extended(kDown).Extended(kF6).Keys("newb.raw\r").Keys("out.wad\r");  // into OUT.WAD as BETA
  driver.Run();
  const Bytes iwad = dir.Read("DOOM2.WAD");
  EXPECT_EQ(LumpNamed(iwad, "ALPHA"), Filled(300, 7));
  EXPECT_EQ(LumpNamed(iwad, "BETA"), b);
  EXPECT_EQ(ParseWad(iwad).kind, "IWAD");
  EXPECT_TRUE(ListWad((dir / "DOOM2.WAD").string()).valid);
  const Bytes pwad = dir.Read("out.wad");
  EXPECT_EQ(LumpNamed(pwad, "BETA"), Filled(40, 8));
  EXPECT_EQ(ParseWad(pwad).count, 1);
  // The list shows the new size.
  EXPECT_EQ(ListText(recorder.shots.back(), 2), ListLine(1, "ALPHA", 300));
}

TEST(ImportTest, OpenWadAndFilesThatAreNotWadsAreRefusedAsOutput) {
  ScratchDir dir;
  const Bytes iwad = BuildWad("IWAD", {{"ALPHA", Filled(100, 1)}, {"DSTEST", SoundLump(11025, 100)}});
  dir.Write("DOOM2.WAD", iwad);
  dir.Write("NOTES.TXT", Bytes(300, 'n'));
  const Bytes samples(60, 128);
  dir.Write("DSTEST.WAV", sound::EncodeWav(11025, samples.data(), samples.size()));
  WriteConfig(dir, 1);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF4).Keys("doom2.wad\r").Key(13);
  driver.Extended(kF4).Keys("notes.txt\r").Key(13);
  // Nor does any export or the RAW import write over the open WAD.
  driver.Extended(kF2).Keys("doom2.wad\r").Key(13);
  driver.Extended(kDown).Extended(kF3).Keys("doom2.wad\r").Key(13);
  driver.Extended(kF9).Key(13).Keys("doom2.wad\r").Key(13);
  driver.Run();
  EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
  EXPECT_EQ(dir.Read("NOTES.TXT"), Bytes(300, 'n'));
  EXPECT_TRUE(ShotsShow(recorder, "Error writing file!"));
}

TEST(ImportTest, PictureSizesAndOffsetsAreAskedAndProposed) {
  ScratchDir dir;
  // The drawn picture exported with F3 comes back with the sizes typed.
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"TROOA1", Picture(40, 50, 16, 40)}, {"WALL", Picture(20, 30, 0, 0)}}));
  WriteConfig(dir, 1);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF3).Key(13);                   // TROOA1.GIF
  driver.Extended(kF7).Key(13).Keys("33\r60\r").Key(13).Key(13);
  driver.Extended(kDown).Extended(kF3).Key(13);   // WALL.GIF
  driver.Extended(kF7).Key(13).Keys("5000\r-4\r").Key(13).Key(13);
  driver.Run();
  const Bytes iwad = dir.Read("DOOM2.WAD");
  const Bytes sprite = LumpNamed(iwad, "TROOA1");
  ASSERT_GE(sprite.size(), 8u);
  EXPECT_EQ(GetU32(sprite, 0), 33u | 60u << 16);
  EXPECT_EQ(GetU32(sprite, 4), 15u | 55u << 16);  // proposed from the sizes
  // Out-of-range sizes are clipped to 1..4096, the largest picture;
  // offsets of (0, 0) stay.
  const Bytes wall = LumpNamed(iwad, "WALL");
  EXPECT_EQ(GetU32(wall, 0), 4096u | 1u << 16);
  EXPECT_EQ(GetU32(wall, 4), 0u);
  EXPECT_TRUE(ShotsShow(recorder, "GIF/PCX > IWAD"));
  // The proposed offsets were on screen before the offset prompts.
  bool proposed = false;
  for (const Screen& s : recorder.shots) proposed = proposed || (Text(s, 39, 13, 2) == "15" && Text(s, 61, 13, 2) == "55");
  EXPECT_TRUE(proposed);
}

TEST(ImportTest, SoundsGoIntoARawFileAsCompleteLumps) {
  ScratchDir dir;
  const Bytes lump = SoundLump(22050, 3000);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", {{"DSTEST", lump}, {"DSOTHER", SoundLump(11025, 10)}}));
  WriteConfig(dir, 1);
  Driver driver(dir);
  driver.Extended(kF3).Key(13);              // DSTEST.WAV
  driver.Extended(kF9).Key(13).Key(13);      // DSTEST.WAV > DSTEST.RAW
  driver.Extended(kF3).Keys("t.voc\r");      // a VOC as well
  driver.Extended(kDown).Extended(kF8).Keys("t.voc\r").Keys("s.wad\r");
  driver.Run();
  EXPECT_EQ(dir.Read("DSTEST.RAW"), lump);
  EXPECT_EQ(dir.Read("DSTEST.WAV").size(), 45u + 3000);
  // The VOC's time constant (211) comes back as the rate it was written
  // for, not as 22222 Hz; the samples are the same.
  const Bytes fromVoc = LumpNamed(dir.Read("s.wad"), "DSOTHER");
  sound::Sound back, original;
  ASSERT_TRUE(sound::DecodeSoundLump(fromVoc.data(), fromVoc.size(), back));
  sound::DecodeSoundLump(lump.data(), lump.size(), original);
  EXPECT_EQ(back.rate, 22050u);
  EXPECT_EQ(back.samples, original.samples);
  EXPECT_TRUE(fs::exists(dir / "ZEB.TMP"));
}

TEST(ImportTest, WrongKindOrUnreadableFileChangesNothing) {
  ScratchDir dir;
  const Bytes iwad = BuildWad("IWAD", {{"TEXT1", Bytes(5, 'x')}, {"DSTEST", SoundLump(11025, 100)}});
  dir.Write("DOOM2.WAD", iwad);
  dir.Write("BAD.WAV", Bytes(100, 'b'));
  dir.Write("PIC.TXT", Bytes(100, 'b'));
  WriteConfig(dir, 1);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF7).Key(13);                          // not a picture or sound
  driver.Extended(kDown).Extended(kF7).Keys("bad.wav\r").Key(13);
  driver.Extended(kF7).Keys("pic.txt\r").Key(13);        // no reader for the name
  driver.Run();
  EXPECT_TRUE(ShotsShow(recorder, "Can't import. No GIF/WAV resource!"));
  EXPECT_TRUE(ShotsShow(recorder, "Error reading file!"));
  EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
}

// The picture is built in "ZEB.TMP"; one that cannot be renewed (here a
// folder of that name, not empty) must not be stored in its place.
TEST(ImportTest, PictureImportThatCannotRenewZebTmpStoresNothing) {
  ScratchDir dir;
  const Bytes iwad = BuildWad("IWAD", {{"PICA", Picture(10, 12, 5, 9)}});
  dir.Write("DOOM2.WAD", iwad);
  WriteConfig(dir, 1);
  {
    Driver driver(dir);
    driver.Extended(kF3).Key(13);  // PICA.GIF
    driver.Run();
  }
  fs::create_directory(dir / "ZEB.TMP");
  dir.Write("ZEB.TMP/OLD", Bytes(10, 'o'));
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF7).Keys("\r\r\r\r\r").Key(13);  // name, sizes, offsets
  driver.Extended(kF8).Keys("\rP.WAD\r\r\r\r\r").Key(13);
  driver.Run();
  EXPECT_TRUE(ShotsShow(recorder, "Error writing file!"));
  EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
  EXPECT_FALSE(fs::exists(dir / "P.WAD"));
}

}  // namespace
}  // namespace zeb::testing
