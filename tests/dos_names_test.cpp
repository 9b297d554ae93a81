// Names matched without regard to case stay right while files come and go,
// made by the program or by anyone else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/image_support.h"
#include "zeb/platform/dos_file.h"

namespace zeb::testing {
namespace {

using platform::DosFile;

TEST(DosNamesTest, FilesMadeByTheProgramOrBesideItAreFoundInAnyCase) {
  ScratchDir dir;
  InDirectory here(dir);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(DosFile::Open("F" + std::to_string(i) + ".GIF", "wb"));
  EXPECT_TRUE(DosFile::Open("f7.gif", "rb"));
  EXPECT_FALSE(DosFile::Open("late.txt", "rb"));
  std::ofstream((dir / "Late.Txt").string()) << "x";
  EXPECT_TRUE(DosFile::Open("LATE.TXT", "rb"));
  // A file created as "new.wad" is the file "NEW.WAD" asks for.
  ASSERT_TRUE(DosFile::Open("new.wad", "wb"));
  EXPECT_TRUE(DosFile::Open("NEW.WAD", "rb+"));
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.WAD"));
  std::filesystem::remove(dir / "Late.Txt");
  EXPECT_FALSE(DosFile::Open("LATE.TXT", "rb"));
  EXPECT_TRUE(platform::DosRename("f8.gif", "Moved.Gif"));
  EXPECT_FALSE(DosFile::Open("F8.GIF", "rb"));
  EXPECT_TRUE(DosFile::Open("MOVED.GIF", "rb"));
  EXPECT_TRUE(platform::DosDelete("MOVED.GIF"));
  EXPECT_FALSE(platform::DosFileExists("moved.gif"));
}

// The first searches of a folder read it afresh, later ones use the names
// kept from it: both give the name as it is on disk, or the asked one.
TEST(DosNamesTest, RepeatedSearchesOfOneFolderGiveTheSameNames) {
  ScratchDir dir;
  InDirectory here(dir);
  std::filesystem::create_directory(dir / "Sub");
  std::ofstream((dir / "Mixed.Wad").string()) << "x";
  std::ofstream((dir / "Sub" / "Inner.Txt").string()) << "x";
  struct Case {
    const char* asked;
    const char* found;
  };
  const Case cases[] = {{"mixed.wad", "Mixed.Wad"},  {"MIXED.WAD", "Mixed.Wad"}, {"Mixed.Wad", "Mixed.Wad"},
                        {"absent.cfg", "absent.cfg"}, {"SUB/INNER.TXT", "Sub/Inner.Txt"},
                        {"sub\\inner.txt", "Sub/Inner.Txt"}, {"sub/none.txt", "Sub/none.txt"}};
  for (int round = 0; round < 4; ++round)
    for (const Case& c : cases) EXPECT_EQ(platform::ResolveDosName(c.asked), c.found) << c.asked << " round " << round;
  // A file made by someone else between searches is seen by the kept names.
  std::ofstream((dir / "Later.Bin").string()) << "x";
  EXPECT_EQ(platform::ResolveDosName("LATER.BIN"), "Later.Bin");
}

}  // namespace
}  // namespace zeb::testing
