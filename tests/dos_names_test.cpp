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

}  // namespace
}  // namespace zeb::testing
