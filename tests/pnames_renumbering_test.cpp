// Saving an edited PNAMES list: the textures the game combines with it keep
// naming the same patches (their numbers follow the names into the patch
// WAD), a save that would lose a used name is refused, and the output takes
// its DOS name in upper case. Checked with deutex and an independent reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/texture_support.h"

namespace zeb::testing {
namespace {

constexpr uint8_t kDown = 80, kF2 = 60, kF10 = 68;

// The open WAD: four names, one of them in lower case, and a TEXTURE1 whose
// BASE uses the third and the first.
std::vector<uint8_t> NamesIwad() {
  return BuildWad({{"PNAMES", PNamesLump({"P_A", "P_B", "p_low", "P_C"})},
                   {"P_A", SolidPicture(4, 4, 100)},
                   {"P_B", SolidPicture(4, 4, 110)},
                   {"P_LOW", SolidPicture(4, 4, 120)},
                   {"P_C", SolidPicture(4, 4, 130)},
                   {"PLAYPAL", std::vector<uint8_t>(768 * 14, 0)},
                   {"TEXTURE1", TextureLump({{"BASE", 16, 8, {{0, 0, 2}, {4, 0, 0}}}})}},
                  "IWAD");
}

// A patch WAD's TEXTURE1 in the numbers of the open WAD's list.
std::vector<uint8_t> PwadTextures(bool twoUsesB) {
  return TextureLump({{"ONE", 16, 8, {{0, 0, 0}, {2, 0, 2}, {4, 0, 3}}},
                      {"TWO", 16, 8, {{4, 0, 3}, {2, 0, twoUsesB ? 1 : 2}}}});
}

// The texture's record as the independent reader gives it, with the names
// of the PNAMES in the same file.
std::string Named(const ScratchDir& dir, const std::string& wad, const std::string& texture) {
  return TextureTool({"texture", (dir / wad).string(), "TEXTURE1", texture});
}

// deutex's TEXTURE1 listing of a PWAD: it combines the PWAD's TEXTURE1 and
// PNAMES with the IWAD's pictures, and names every patch.
std::string DeutexListing(const ScratchDir& dir, const std::string& pwad) {
  std::filesystem::create_directories(dir / "iwad");
  if (!std::filesystem::exists(dir / "iwad" / "doom2.wad"))
    std::filesystem::create_symlink(dir / "DOOM2.WAD", dir / "iwad" / "doom2.wad");
  std::filesystem::remove_all(dir / "out");
  std::filesystem::create_directories(dir / "out");
  const std::string status = Shell("cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir out -textures -xtract " +
                                   pwad + " >/dev/null 2>&1; echo $?");
  EXPECT_EQ(status, "0\n") << pwad;
  std::ifstream in(dir / "out" / "textures" / "texture1.txt");
  std::string listing, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    listing += joined + "\n";
  }
  return listing;
}

std::set<std::string> FileNames(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.insert(entry.path().filename());
  return names;
}

// Deleting P_B moves p_low and P_C down by one; every texture combined with
// the new list must still name what it named before.
TEST(PNamesRenumberingTest, TexturesKeepTheirPatchesAfterADeletion) {
  struct Case {
    const char* what;
    std::vector<Lump> pwad;  // MY.WAD before the save; none: no such file
    const char* typed;       // the output name as typed
    const char* written;     // the file that must result
    std::vector<std::string> directory;
  };
  const std::vector<uint8_t> other(33, 5);
  const Case cases[] = {
      {"own TEXTURE1 and PNAMES",
       {{"TEXTURE1", PwadTextures(false)}, {"PNAMES", PNamesLump({"P_A", "P_B", "p_low", "P_C"})}, {"OTHER", other}},
       "my.wad", "MY.WAD", {"TEXTURE1", "OTHER", "PNAMES"}},
      {"own TEXTURE1, the open WAD's PNAMES", {{"OTHER", other}, {"TEXTURE1", PwadTextures(false)}}, "my.wad", "MY.WAD",
       {"OTHER", "TEXTURE1", "PNAMES"}},
      {"no output yet: the open WAD's TEXTURE1", {}, "new.wad", "NEW.WAD", {"TEXTURE1", "PNAMES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", NamesIwad());
    WriteDefaultConfig(dir);
    if (!c.pwad.empty()) dir.Write("MY.WAD", BuildWad(c.pwad));
    Driver driver(dir);
    driver.Key(13).Extended(kDown).Key('-').Extended(kF10).Keys(std::string(c.typed) + "\r").Key(27);
    driver.Run();

    ASSERT_TRUE(FileNames(dir).count(c.written));
    const std::vector<uint8_t> wad = dir.Read(c.written);
    std::vector<std::string> directory;
    for (const WadRecord& r : ReadRecords(wad)) directory.push_back(r.Name());
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(TextureTool({"pnames", (dir / c.written).string(), "-"}), "P_A\np_low\nP_C\n");
    if (c.pwad.empty()) {
      EXPECT_EQ(Named(dir, c.written, "BASE"), "BASE 16 8\np_low 0 0\nP_A 4 0\n");
      EXPECT_EQ(DeutexListing(dir, c.written), "BASE 16 8\n* P_LOW 0 0\n* P_A 4 0\n");
      continue;
    }
    EXPECT_EQ(Named(dir, c.written, "ONE"), "ONE 16 8\nP_A 0 0\np_low 2 0\nP_C 4 0\n");
    EXPECT_EQ(Named(dir, c.written, "TWO"), "TWO 16 8\nP_C 4 0\np_low 2 0\n");
    EXPECT_EQ(DeutexListing(dir, c.written),
              "ONE 16 8\n* P_A 0 0\n* P_LOW 2 0\n* P_C 4 0\nTWO 16 8\n* P_C 4 0\n* P_LOW 2 0\n");
  }
}

// A deletion that a texture still needs is refused, and so is a RAW save
// that would leave the open WAD's textures with numbers that moved. The
// edits stay: the name added back at the end lets the save go through.
TEST(PNamesRenumberingTest, SavesThatWouldLosePatchesAreRefused) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NamesIwad());
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> pwad = BuildWad({{"TEXTURE1", PwadTextures(true)}});
  dir.Write("MY.WAD", pwad);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Key(13).Extended(kDown).Key('-');
  driver.Extended(kF10).Keys("my.wad\r").Key(' ');   // refused: TWO uses P_B
  driver.Extended(kF10).Keys("del.raw\r").Key(' ');  // refused: BASE's p_low moves
  const size_t afterRefusals = 2;
  // P_B again, now as the last name: entries 0 to 2 of the browser are
  // PNAMES, P_A and P_B.
  driver.Extended(kF2).Key(' ').Extended(kDown).Extended(kDown).Key(' ').Key(27);
  driver.Extended(kF10).Keys("my.wad\r").Key(27);
  driver.Run();

  const auto shown = MessagesShown(recorder.shots);
  ASSERT_GE(shown.size(), afterRefusals);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"Can't delete pname P_B:", "texture TWO in TEXTURE1 uses it!"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"Can't save as RAW: texture BASE",
                                                "in TEXTURE1 needs new pname numbers.", "Save into a WAD!"}));
  EXPECT_EQ(shown.size(), afterRefusals);
  EXPECT_FALSE(FileNames(dir).count("DEL.RAW"));
  EXPECT_FALSE(FileNames(dir).count("ZEB.TMP"));
  // After each refusal the editor goes on with its list.
  int listed = 0;
  for (size_t i = 1; i < recorder.shots.size(); ++i)
    listed += !MessageLines(recorder.shots[i - 1]).empty() &&
              Text(recorder.shots[i], 36, 10, 31) == "Viewing/Editing PNames resource";
  EXPECT_EQ(listed, 2);

  EXPECT_EQ(TextureTool({"pnames", (dir / "MY.WAD").string(), "-"}), "P_A\np_low\nP_C\nP_B\n");
  EXPECT_EQ(Named(dir, "MY.WAD", "TWO"), "TWO 16 8\nP_C 4 0\nP_B 2 0\n");
  EXPECT_EQ(Named(dir, "MY.WAD", "ONE"), "ONE 16 8\nP_A 0 0\np_low 2 0\nP_C 4 0\n");
  EXPECT_EQ(DeutexListing(dir, "MY.WAD"),
            "ONE 16 8\n* P_A 0 0\n* P_LOW 2 0\n* P_C 4 0\nTWO 16 8\n* P_C 4 0\n* P_B 2 0\n");
}

// Deleting the last name moves no number: the RAW file is written, under
// its DOS name in upper case.
TEST(PNamesRenumberingTest, RawSaveWithoutMovesTakesAnUpperCaseName) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NamesIwad());
  WriteDefaultConfig(dir);
  Driver driver(dir);
  driver.Key(13).Extended(79).Key('-').Extended(kF10).Keys("del.raw\r").Key(27);
  driver.Run();
  const std::set<std::string> files = FileNames(dir);
  EXPECT_TRUE(files.count("DEL.RAW"));
  EXPECT_FALSE(files.count("del.raw"));
  EXPECT_EQ(dir.Read("DEL.RAW"), PNamesLump({"P_A", "P_B", "p_low"}));
}

}  // namespace
}  // namespace zeb::testing
